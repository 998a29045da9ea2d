# Configuration import and export, the login item, and the media operations: screenshots
# through a stand-in portal on a private session bus, voice memos on a PulseAudio server the
# test starts itself, and the newest photo of a temporary Pictures folder.
halvorn_add_test(AppStoreImportExportTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppStoreImportExportTest.cpp)
halvorn_add_test(AppStoreLoginTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppStoreLoginTest.cpp)
halvorn_add_test(AppStoreMediaTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppStoreMediaTest.cpp
    WRAP ${CMAKE_CURRENT_LIST_DIR}/../support/with-session-bus.sh)
