target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DateFormatterCache.h
    ${CMAKE_CURRENT_LIST_DIR}/DateFormatterCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopMath.cpp
)
