# Opening files, folders and desktop entries, activating running apps, and the open panel.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppActivator.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryLauncher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilePicker.h
    ${CMAKE_CURRENT_LIST_DIR}/Opener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordingOpener.h
    ${CMAKE_CURRENT_LIST_DIR}/X11WindowActivation.cpp
)
target_sources(halvorn_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DialogFilePicker.cpp
)
