# Files, drops, the shelf and workflows.
halvorn_add_test(AppStoreFilesTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppStoreFilesTest.cpp)
halvorn_add_test(AppStoreWorkflowsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppStoreWorkflowsTest.cpp)
