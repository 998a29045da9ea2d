#pragma once

#include "model/common/BuildInfo.h"
#include "model/common/DataPaths.h"
#include "store/RemoteLoaders.h"

#include <QString>

class AccessibilityBus;
class AccessorySensors;
class AppActivator;
class Backlight;
class CalendarBackend;
class Clock;
class ContactsSource;
class CredentialStore;
class FilePicker;
class KeyboardGrab;
class LoginItem;
class MachineReadings;
class MailSource;
class MediaPlayerBus;
class NotesSource;
class Notifier;
class Opener;
class Pasteboard;
class RunningAppsSource;
class ScreenshotPortal;
class SleepMonitor;
class SystemPower;
class WindowCapture;
class PermissionProbes;
class WindowControl;

// Everything a store is given from outside: its folders, its clock, its credential store and
// its readers. Every store, also a test's or a preview's, works only in the folders it is given.
struct AppStoreEnvironment
{
    // Where config.json and the files beside it live, and the data folder of the picture store
    // and the clipboard history.
    DataPaths paths;
    // A test-mode or preview store: reads no file, never saves, starts nothing.
    bool diagnostic = false;
    // Whether the store reads the machine (running apps, a first system sample).
    bool platformReads = true;
    // Only the application's own store, in the user's real data folder, may remove credentials
    // it finds orphaned or archive pictures nothing refers to.
    bool primary = false;

    Clock *clock = nullptr;
    CredentialStore *credentials = nullptr;
    QString credentialService;
    RemoteLoaders loaders;

    // The desktop facilities the running store uses; a missing one is a feature this desktop
    // does not offer (no running apps, no calendar access, no notifications, ...).
    RunningAppsSource *runningApps = nullptr;
    CalendarBackend *calendar = nullptr;
    // The memo lists, the Maildir inbox and the address books of the Notes, Mail and Quick
    // Contacts widgets.
    NotesSource *notes = nullptr;
    MailSource *mail = nullptr;
    ContactsSource *contacts = nullptr;
    Notifier *notifier = nullptr;
    Pasteboard *pasteboard = nullptr;
    SleepMonitor *sleep = nullptr;
    // Opening files, folders and apps, the open panel, and raising running apps.
    Opener *opener = nullptr;
    FilePicker *filePicker = nullptr;
    AppActivator *activator = nullptr;
    // The autostart entry and interactive screenshots.
    LoginItem *loginItem = nullptr;
    ScreenshotPortal *screenshots = nullptr;
    // The desktop's media players, which now playing follows.
    MediaPlayerBus *mediaPlayers = nullptr;
    // Other programs' windows, for the live picture of a browser's video.
    WindowCapture *windowCapture = nullptr;
    // What the desktop lets the program do, shown in the Privacy settings and the diagnostics.
    PermissionProbes *permissions = nullptr;
    // Other programs' windows, for the window list and keeping windows clear of fixed docks.
    WindowControl *windowControl = nullptr;
    // The desktop's accessibility tree, for reading and pressing Zoom's meeting toolbar.
    AccessibilityBus *accessibilityBus = nullptr;
    // The whole keyboard, held while it is being cleaned.
    KeyboardGrab *keyboardGrab = nullptr;
    // The built-in panel's backlight, sleep and the accessory batteries, for the panels that
    // show them.
    Backlight *backlight = nullptr;
    SystemPower *power = nullptr;
    AccessorySensors *accessories = nullptr;
    // What the heartbeat polls; empty means the store's own services.
    MachineReadings *readings = nullptr;
    // The facts of this build (its version); tests give their own.
    BuildInfo build = BuildInfoReader::thisBuild();
    // The user's Pictures and Desktop folders; empty means the XDG folders.
    QString picturesFolder;
    QString desktopFolder;
};
