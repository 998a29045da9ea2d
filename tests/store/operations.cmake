halvorn_add_test(WidgetOperationsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetOperationsTest.cpp)
halvorn_add_test(ProfileOperationsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileOperationsTest.cpp)
halvorn_add_test(DisplaysTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/DisplaysTest.cpp)
halvorn_add_test(WidgetTransferTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetTransferTest.cpp)
