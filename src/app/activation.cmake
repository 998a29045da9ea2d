# Bringing an application forward by the path of its desktop entry.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppActivation.cpp
)
