halvorn_add_test(InstalledAppsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstalledAppsTest.cpp)
