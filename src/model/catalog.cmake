target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Catalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CatalogBaseList.cpp
)
