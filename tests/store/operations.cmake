# Listing the fixture header has it run through moc: its base class holds the per-test slots.
halvorn_add_test(WidgetOperationsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetOperationsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/OperationsFixture.h)
halvorn_add_test(ProfileOperationsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileOperationsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/OperationsFixture.h)
halvorn_add_test(DisplaysTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/DisplaysTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/OperationsFixture.h)
halvorn_add_test(WidgetTransferTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetTransferTest.cpp)
