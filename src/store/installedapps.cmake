# The installed applications the pickers list.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/InstalledApp.h
    ${CMAKE_CURRENT_LIST_DIR}/InstalledApps.cpp
)
