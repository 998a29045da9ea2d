# The hand-over of the system Dock's preferences and the --restore-dock mode.
halvorn_add_test(NativeDockStateTest SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/NativeDockStateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreferencesProbe.h)
halvorn_add_test(RestoreDockTest SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RestoreDockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreferencesProbe.h)
