# Timers, to-dos and water, and the per-second advance of timers and routines with its
# notifications.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreAdvance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreTimers.cpp
)
