# The start-up pieces of the application shell.
halvorn_add_test(SingleInstanceTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceTest.cpp LIBS halvorn_gui)
