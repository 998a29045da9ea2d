#include "platform/files/DesktopFileGuard.h"

#include "model/common/DesktopFolders.h"
#include "platform/PlatformLog.h"
#include "platform/PrivateBase.h"
#include "platform/files/FileHazard.h"
#include "platform/files/FontconfigFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <array>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <ftw.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// File-local; named apart from the other files built with this one.
using namespace Qt::StringLiterals;

namespace GuardParts {

namespace {

// The most read of a settings file; anything larger is set aside.
constexpr qint64 largestSettings = 1024 * 1024;

const QString viewPrefix = QStringLiteral("Halvorn-config-");
// Qt's own settings, written through the view once the application exists.
const QString qtSettings = QStringLiteral("QtProject.conf");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// A folder of this user's own, not reached through a link.
bool isOwnFolder(const QString &path)
{
    struct stat info
    { };
    return ::lstat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid();
}

// Removes a view: its links and folders, never what a link leads to.
void removeView(const QString &path)
{
    if (!isOwnFolder(path)) {
        return;
    }
    ::nftw(
        native(path).constData(),
        [](const char *entry, const struct stat *, int type, FTW *) {
            if (type == FTW_DP) {
                ::rmdir(entry);
            } else {
                ::unlink(entry);
            }
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// Fills the folder `view` with a link to each entry of `real` but those in `hidden` (names
// relative to `real`); a folder holding a hidden entry becomes a view of its own.
void populate(const QString &view, const QString &real, const QStringList &hidden)
{
    for (const QString &name : FileHazard::names(real)) {
        if (hidden.contains(name)) {
            continue;
        }
        QStringList below;
        for (const QString &entry : hidden) {
            if (entry.startsWith(name + u'/')) {
                below.append(entry.mid(name.size() + 1));
            }
        }
        const QString inView = view + u'/' + name;
        const QString inReal = real + u'/' + name;
        if (!below.isEmpty() && FileHazard::isFolder(inReal) && ::mkdir(native(inView).constData(), 0700) == 0) {
            populate(inView, inReal, below);
            continue;
        }
        ::symlink(native(inReal).constData(), native(inView).constData());
    }
}

} // namespace

} // namespace GuardParts

DesktopFileGuard::Folders DesktopFileGuard::Folders::current()
{
    const auto base = [](const char *variable, const QString &fallback) {
        const QString value = qEnvironmentVariable(variable);
        // The XDG base directory rules ignore a relative path.
        return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
    };
    Folders folders;
    folders.home = QDir::homePath();
    folders.configHome = base("XDG_CONFIG_HOME", folders.home + QStringLiteral("/.config"));
    folders.dataHome = base("XDG_DATA_HOME", folders.home + QStringLiteral("/.local/share"));
    folders.cacheHome = base("XDG_CACHE_HOME", folders.home + QStringLiteral("/.cache"));
    folders.runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    folders.spareParent = QDir::tempPath();
    folders.fontconfig = FontconfigFiles::Environment::current();
    return folders;
}

const QStringList &DesktopFileGuard::configurationFiles()
{
    // Qt's logging rules and dialog settings; the KDE settings and the GTK settings, bookmarks
    // and style that the desktop's platform theme reads; GLib's application lists and its copy
    // of the user's folders.
    static const QStringList files {
        QStringLiteral("QtProject/qtlogging.ini"),
        GuardParts::qtSettings,
        QStringLiteral("kdeglobals"),
        QStringLiteral("gtk-3.0/settings.ini"),
        QStringLiteral("gtk-3.0/gtk.css"),
        QStringLiteral("gtk-3.0/bookmarks"),
        QStringLiteral("gtk-4.0/settings.ini"),
        QStringLiteral("gtk-4.0/gtk.css"),
        QStringLiteral("mimeapps.list"),
        QStringLiteral("user-dirs.dirs"),
    };
    return files;
}

DesktopFileGuard::DesktopFileGuard(const Folders &folders)
{
    // A run that was killed left its view where it made it: in the runtime folder, or in the spare
    // folder when it had none, so both are looked at whichever this run has.
    for (const QString &base : { folders.runtime, PrivateBase::spareFolder(folders.spareParent) }) {
        if (PrivateBase::isPrivate(base)) {
            sweep(base);
        }
    }
    if (const std::optional<QString> base = PrivateBase::folder(folders.runtime, folders.spareParent)) {
        m_qtSettings = *base + u"/Halvorn-qt-settings"_s;
    }
    guardConfiguration(folders);
    guardFontconfig(folders);
}

DesktopFileGuard::~DesktopFileGuard()
{
    if (m_environmentChanged || !m_messages.isEmpty()) {
        applicationMade();
    }
    if (m_view) {
        GuardParts::removeView(*m_view);
    }
}

void DesktopFileGuard::guardConfiguration(const Folders &folders)
{
    QStringList hidden;
    for (const QString &file : configurationFiles()) {
        const QString path = folders.configHome + u'/' + file;
        const qint64 largest = file == QLatin1String("user-dirs.dirs") ? DesktopFolders::largestList
                                                                       : GuardParts::largestSettings;
        const QString why = FileHazard::of(path, largest);
        if (!why.isEmpty()) {
            hidden.append(file);
            m_setAside.append(path);
            m_messages.append(
                path + u' ' + why
                + u", so the libraries that read it are shown the folder without it for this run; "
                  u"the file is left as it is."_s);
        }
    }
    if (hidden.isEmpty()) {
        return;
    }
    const std::optional<QString> base = PrivateBase::folder(folders.runtime, folders.spareParent);
    if (!base) {
        m_messages.append(u"No folder of this user's that only they can enter was found, so the files above "
                          u"could not be set aside."_s);
        return;
    }
    const QString view = *base + u'/' + GuardParts::viewPrefix + QString::number(::getpid());
    // One left by an earlier run under the same process number.
    GuardParts::removeView(view);
    if (::mkdir(GuardParts::native(view).constData(), 0700) != 0) {
        m_messages.append(u"The view of the configuration folder could not be made in "_s + *base
                          + u", so the files above could not be set aside."_s);
        return;
    }
    GuardParts::populate(view, folders.configHome, hidden);
    // Qt's dialog settings land in the user's folder even when they are not there yet.
    if (!hidden.contains(GuardParts::qtSettings)
        && !QFileInfo::exists(view + u'/' + GuardParts::qtSettings)) {
        ::symlink(GuardParts::native(folders.configHome + u'/' + GuardParts::qtSettings).constData(),
                  GuardParts::native(view + u'/' + GuardParts::qtSettings).constData());
    }
    m_view = view;
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        m_configHomeBefore = qgetenv("XDG_CONFIG_HOME");
    }
    qputenv("XDG_CONFIG_HOME", GuardParts::native(view));
    m_environmentChanged = true;
}

void DesktopFileGuard::guardFontconfig(const Folders &folders)
{
    const FontconfigFiles::Folders fontFolders { folders.home, folders.configHome, folders.dataHome,
                                                 folders.cacheHome };
    const QList<FontconfigFiles::Finding> named
        = FontconfigFiles::unsafeNamed(fontFolders, folders.fontconfig);
    // Without the settings the environment names, fontconfig reads the system's, which include
    // the user's own.
    const QList<FontconfigFiles::Finding> own = FontconfigFiles::unsafe(
        fontFolders, named.isEmpty() ? folders.fontconfig : FontconfigFiles::Environment());
    if (named.isEmpty() && own.isEmpty()) {
        return;
    }
    for (const FontconfigFiles::Finding &finding : named) {
        m_setAside.append(finding.path);
        m_messages.append(
            finding.path + u' ' + finding.why
            + u", so fontconfig reads the system's font settings for this run in place of those "
              u"FONTCONFIG_FILE, FONTCONFIG_PATH or FONTCONFIG_SYSROOT name; the file is left as "
              u"it is."_s);
    }
    for (const FontconfigFiles::Finding &finding : own) {
        m_setAside.append(finding.path);
        m_messages.append(finding.path + u' ' + finding.why
                          + u", so fontconfig leaves your own font settings, fonts and caches aside for this "
                            u"run; the file is left as it is."_s);
    }
    // Qt has loaded fontconfig but not yet started it; started, it reads the user's files
    // unless told not to before.
    void *library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
        library = ::dlopen("libfontconfig.so.1", RTLD_NOW);
    }
    using EnableHome = int (*)(int);
    using Init = int (*)();
    const auto enableHome
        = library ? reinterpret_cast<EnableHome>(::dlsym(library, "FcConfigEnableHome")) : nullptr;
    const auto init = library ? reinterpret_cast<Init>(::dlsym(library, "FcInit")) : nullptr;
    if (!enableHome || !init) {
        m_messages.append(u"fontconfig could not be told to leave those files aside."_s);
        return;
    }
    if (!own.isEmpty()) {
        enableHome(0);
        m_fontconfigHomeOff = true;
    }
    if (named.isEmpty()) {
        return;
    }
    // Fontconfig reads the environment once, when it starts: started now without those variables,
    // it keeps the system's settings for the run, and they are put back at once for the programs
    // started later.
    static constexpr std::array variables { "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT" };
    std::array<std::optional<QByteArray>, variables.size()> before;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (qEnvironmentVariableIsSet(variables.at(i))) {
            before.at(i) = qgetenv(variables.at(i));
            qunsetenv(variables.at(i));
        }
    }
    init();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (before.at(i)) {
            qputenv(variables.at(i), *before.at(i));
        }
    }
    m_fontconfigSystemSettings = true;
}

void DesktopFileGuard::applicationMade()
{
    // Told once Qt has read its logging rules, which the first message would have it do.
    for (const QString &message : std::as_const(m_messages)) {
        qCWarning(lcPlatform).noquote() << message;
    }
    m_messages.clear();
    if (m_qtSettings) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, *m_qtSettings);
        m_qtSettings.reset();
    }
    if (!m_environmentChanged) {
        return;
    }
    // Qt takes its settings folder once, from the first settings made: the view, for the run.
    {
        const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    }
    if (m_configHomeBefore) {
        qputenv("XDG_CONFIG_HOME", *m_configHomeBefore);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
    m_environmentChanged = false;
}

void DesktopFileGuard::sweep(const QString &base)
{
    for (const QString &name : FileHazard::names(base)) {
        if (!name.startsWith(GuardParts::viewPrefix)) {
            continue;
        }
        bool number = false;
        const qlonglong pid = name.mid(GuardParts::viewPrefix.size()).toLongLong(&number);
        if (!number || pid <= 0 || pid == ::getpid() || pid > std::numeric_limits<pid_t>::max()) {
            continue;
        }
        // A running copy keeps its view.
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM) {
            continue;
        }
        GuardParts::removeView(base + u'/' + name);
    }
}
