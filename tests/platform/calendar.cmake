# The calendar stores: iCalendar files in a zone that is not UTC, and the desktop's calendar
# service where the session bus leads nowhere.
halvorn_add_test(IcsCalendarBackendTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/IcsCalendarBackendTest.cpp
    ENV TZ=America/New_York)
halvorn_add_test(EdsCalendarBackendTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/EdsCalendarBackendTest.cpp
    ENV DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/halvorn-test-bus)
