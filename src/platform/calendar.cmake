# Calendars and reminders: the desktop's calendar store (evolution-data-server through libecal)
# and a folder of iCalendar files (libical), which the tests and desktops without the service use.
find_package(Qt6 REQUIRED COMPONENTS Concurrent GLOBAL)
pkg_check_modules(HalvornCalendarIcal REQUIRED IMPORTED_TARGET GLOBAL libical)
pkg_check_modules(HalvornCalendarEcal REQUIRED IMPORTED_TARGET GLOBAL libecal-2.0)
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EdsCalendarBackend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IcsCalendarBackend.cpp
)
target_link_libraries(halvorn_core PRIVATE
    Qt6::Concurrent
    PkgConfig::HalvornCalendarIcal
    PkgConfig::HalvornCalendarEcal)
