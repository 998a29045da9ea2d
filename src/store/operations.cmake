target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreWidgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreProfiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreDisplays.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Reordering.h
    ${CMAKE_CURRENT_LIST_DIR}/WidgetTransfer.h
    ${CMAKE_CURRENT_LIST_DIR}/WidgetTransfer.cpp
)
