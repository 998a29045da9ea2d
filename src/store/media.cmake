# Configuration import and export, the login item, voice memos, the newest photo and screenshots.
find_package(Qt6 REQUIRED COMPONENTS Concurrent GLOBAL)
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreImportExport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreLogin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppStoreMedia.cpp
)
target_link_libraries(halvorn_core PRIVATE Qt6::Concurrent)
