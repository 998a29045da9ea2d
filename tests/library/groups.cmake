halvorn_add_test(WidgetGroupTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetGroupTest.cpp)
