# Notifications: the service interface and the desktop notification server over D-Bus.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DBusNotifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Notifier.h
)
