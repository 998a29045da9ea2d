# Where files dropped on the dock go.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DropRouting.cpp
)
