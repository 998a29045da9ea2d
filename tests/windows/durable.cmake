# The durable write of the records of changes made to the outside world.
halvorn_add_test(DurableFileTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/DurableFileTest.cpp)
