target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreCalendar.cpp
)
