# Running applications: the source interface, the X11 reader and the in-memory list tests set.
pkg_check_modules(HalvornRunningAppsXcb REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-ewmh)
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoryRunningApps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunningAppsSource.h
    ${CMAKE_CURRENT_LIST_DIR}/X11RunningApps.cpp
)
target_link_libraries(halvorn_core PRIVATE PkgConfig::HalvornRunningAppsXcb)
