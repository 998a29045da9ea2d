halvorn_add_test(DateFormatterCacheTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/DateFormatterCacheTest.cpp)
halvorn_add_test(DesktopMathTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopMathTest.cpp)
