halvorn_add_test(CatalogTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogTest.cpp)
