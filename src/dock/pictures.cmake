# The dock's background picture: its rendering and the cache of rendered backgrounds.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DockBackgroundCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DockBackgroundService.cpp
)
