# The durable write behind the records of changes made to the outside world.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DurableFile.cpp
)
