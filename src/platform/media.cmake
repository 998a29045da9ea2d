# Voice memos (the audio input through Qt Multimedia, AAC in MPEG-4 through libavcodec and
# libavformat), the newest photo, screenshots through the desktop portal, and the login item.
find_package(Qt6 REQUIRED COMPONENTS Multimedia GLOBAL)
pkg_check_modules(HalvornLibav REQUIRED IMPORTED_TARGET GLOBAL libavcodec libavformat libavutil)
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LoginItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhotoLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotPortal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VoiceRecorder.cpp
)
target_link_libraries(halvorn_core PRIVATE Qt6::Multimedia PkgConfig::HalvornLibav)
