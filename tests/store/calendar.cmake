# Calendar and reminders, over a folder of iCalendar files, in a zone that is not UTC.
halvorn_add_test(AppStoreCalendarTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppStoreCalendarTest.cpp
    ENV TZ=America/New_York)
