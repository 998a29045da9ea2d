# Timers, to-dos and water; the per-second advance with its notifications; the desktop
# notification server, reached on a private session bus with a stand-in server.
halvorn_add_test(AppStoreTimersTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppStoreTimersTest.cpp)
halvorn_add_test(AppStoreAdvanceTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppStoreAdvanceTest.cpp)
halvorn_add_test(DBusNotifierTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/DBusNotifierTest.cpp
    WRAP ${CMAKE_CURRENT_LIST_DIR}/../support/with-session-bus.sh)
