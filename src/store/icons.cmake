# App icons and the dock background. Choosing an app's icon falls back to the system's icons,
# which only the GUI library draws.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreIcons.cpp
)
target_sources(halvorn_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreAppIcons.cpp
)
