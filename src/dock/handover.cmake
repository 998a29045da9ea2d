# The hand-over of the system Dock's auto-hide preferences, kept as a property list of our own.
pkg_check_modules(LIBPLIST REQUIRED IMPORTED_TARGET GLOBAL libplist-2.0)
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DockPreferences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NativeDockState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PropertyList.cpp
)
target_link_libraries(halvorn_core PRIVATE PkgConfig::LIBPLIST)
