# Files, drops, the shelf and workflows.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreWorkflows.cpp
)
