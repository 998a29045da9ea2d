/*
 * Adds one shell command to Claude Code's settings for each event in states(), or takes it out
 * again. install reads the file and passes its bytes to merging, which parses them, rebuilds the
 * group list of each event and returns the whole new text. install then compares, reads the file a
 * second time, saves a backup and replaces the file. Validation throws before the first write, so
 * a refused file stays untouched. The helpers above them turn parser and errno failures into
 * DomainError sentences for the user.
 */
#include "services/usage/ClaudeHooks.h"

#include "model/common/AtomicFile.h"
#include "model/common/FileDescriptor.h"
#include "services/connection/ProviderData.h"
#include "services/usage/ClaudeActivity.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Inside single quotes a shell takes every character literally except the quote itself, so a quote
// closes the string, adds an escaped quote and opens it again: /a/it's becomes '/a/it'\''s'.
QString claudeHooksQuoted(QString path)
{
    return u"'"_s + path.replace(u"'"_s, u"'\\''"_s) + u"'"_s;
}

// Claude Code's own file, written with the members of every object sorted by name and its
// numbers exactly (a double would round a 64-bit integer).
using ClaudeHooksJson = nlohmann::json;

// True for an empty array as well, so an event or group with an empty list passes the format
// checks in merging.
bool claudeHooksAllObjects(const ClaudeHooksJson &array)
{
    return std::all_of(array.begin(), array.end(),
                       [](const ClaudeHooksJson &item) { return item.is_object(); });
}

// The command goes in unchanged because merging later finds this entry by comparing that exact
// string.
ClaudeHooksJson claudeHooksOwnGroup(const std::string &command)
{
    ClaudeHooksJson entry = ClaudeHooksJson::object();
    entry["type"] = "command";
    entry["command"] = command;
    entry["timeout"] = 5;
    entry["async"] = true;
    ClaudeHooksJson group = ClaudeHooksJson::object();
    group["matcher"] = "";
    group["hooks"] = ClaudeHooksJson::array({ entry });
    return group;
}

// What the provider check reads of the settings: the top level's kind and its "errors" member's
// elements' kinds, never the numbers a QJsonValue would round.
QJsonValue claudeHooksShape(const ClaudeHooksJson &settings)
{
    // A null stands for any top level that is not an object, which the provider check then
    // refuses.
    if (!settings.is_object()) {
        return QJsonValue();
    }
    QJsonObject shape;
    const auto errors = settings.find("errors");
    if (errors != settings.end() && errors->is_array()) {
        QJsonArray kinds;
        // Only whether an element is an object matters to the check, so objects become empty ones
        // and everything else becomes null.
        for (const ClaudeHooksJson &error : *errors) {
            kinds.append(error.is_object() ? QJsonValue(QJsonObject()) : QJsonValue());
        }
        shape.insert(u"errors"_s, kinds);
    }
    return shape;
}

// Where the text stops being JSON, as line and column, so the user can find the place.
DomainError claudeHooksParseError(const QByteArray &text, const nlohmann::json::parse_error &error)
{
    // The parser counts bytes from 1, up to the one it could not take.
    const qsizetype at = qsizetype(std::min<std::size_t>(error.byte, std::size_t(text.size()) + 1));
    qsizetype line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i + 1 < at; ++i) {
        if (text.at(i) == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return DomainError::invalid(u"Claude settings is not valid JSON at line %1, column %2; no settings were "
                                u"changed."_s.arg(line)
                                    .arg(std::max<qsizetype>(at - lineStart, 1)));
}

// A failure of the file system as a sentence about `subject` ("Claude settings"), telling what
// the user can do about it.
DomainError claudeHooksFileError(int code, const QString &subject, bool writing)
{
    switch (code) {
    // When writing, a missing path means the folder is absent, since the file itself would be
    // created. When reading, it means the file vanished after lstat had found it.
    case ENOENT:
        return DomainError::invalid(writing ? u"The Claude configuration folder does not exist. Choose the "
                                              u"folder that holds settings.json."_s
                                            : subject + u" was not found."_s);
    case ENOTDIR:
        return DomainError::invalid(u"The Claude configuration folder's path names a file, not a folder."_s);
    case EACCES:
    case EPERM:
    case EROFS:
        return DomainError::invalid(subject
                                    + (writing ? u" may not be changed. Check the permissions of the "
                                                 u"Claude configuration folder."_s
                                               : u" may not be read. Check its permissions."_s));
    case ENOSPC:
    case EDQUOT:
        return DomainError::invalid(u"The disk is full; no settings were changed."_s);
    // claudeHooksRead passes this code itself for a folder, pipe or device found at the path.
    case EINVAL:
        return DomainError::invalid(subject + u" is not a regular file; no settings were changed."_s);
    default:
        return DomainError::invalid(subject
                                    + (writing ? u" could not be written; no settings were changed."_s
                                               : u" could not be read; no settings were changed."_s));
    }
}

ClaudeHooksJson claudeHooksParsed(const QByteArray &text)
{
    // As deep as the program's own JSON reader goes: writing the file out again recurses.
    constexpr int deepest = 1'024;
    // A callback that returns false makes the parser discard the value and carry on without an
    // error, so the flag has to remember that the limit was passed. Otherwise settings with parts
    // missing would be returned.
    bool tooDeep = false;
    const auto depth = [&tooDeep](int level, nlohmann::json::parse_event_t, const ClaudeHooksJson &) {
        tooDeep = tooDeep || level > deepest;
        return !tooDeep;
    };
    ClaudeHooksJson settings;
    try {
        settings = ClaudeHooksJson::parse(text.begin(), text.end(), depth);
    } catch (const nlohmann::json::parse_error &error) {
        throw claudeHooksParseError(text, error);
    }
    if (tooDeep) {
        throw DomainError::invalid(u"Claude settings is nested too deeply; no settings were changed."_s);
    }
    // Called only for the exception it throws; the settings returned are the exact ones parsed
    // above.
    ProviderData::object(claudeHooksShape(settings));
    return settings;
}

struct ClaudeHooksFile
{
    QByteArray bytes;
    // The permission bits found on the file, which install gives to both the backup and the
    // replacement.
    mode_t mode = 0600;
};

// The settings file's bytes, never through a link; none when there is no file.
std::optional<ClaudeHooksFile> claudeHooksRead(const QString &path)
{
    const QString subject = u"Claude settings"_s;
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    // lstat looks at the link itself, so a link to a missing target is refused below instead of
    // being taken for a missing file.
    if (::lstat(native.constData(), &info) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw claudeHooksFileError(errno, subject, false);
    }
    if (S_ISLNK(info.st_mode)) {
        throw DomainError::invalid(
            u"Choose the real Claude settings file; its current path is a symbolic link."_s);
    }
    // O_NOFOLLOW catches a link put in place since the lstat, reported as ELOOP. O_NONBLOCK keeps
    // the open from hanging on a pipe that has no writer.
    const FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        if (errno == ELOOP) {
            throw DomainError::invalid(
                u"Choose the real Claude settings file; its current path is a symbolic link."_s);
        }
        throw claudeHooksFileError(errno, subject, false);
    }
    // Asked of the open descriptor, so type, size and mode belong to the file being read even if
    // the path now names another.
    if (::fstat(fd.get(), &info) != 0) {
        throw claudeHooksFileError(errno, subject, false);
    }
    if (!S_ISREG(info.st_mode)) {
        throw claudeHooksFileError(EINVAL, subject, false);
    }
    // Claude's own settings are a few kilobytes; a file far past that is not one to rewrite, and
    // reading it would hold up the window that asked.
    constexpr qsizetype largest = 8 * 1024 * 1024;
    const auto tooLarge = [] {
        return DomainError::invalid(u"Claude settings is larger than 8 MB, too large to be Claude's settings "
                                    u"file; no settings were changed."_s);
    };
    if (info.st_size > largest) {
        throw tooLarge();
    }
    ClaudeHooksFile file;
    file.mode = info.st_mode & 07777;
    // One byte more than the limit is requested, so a file that grew after fstat shows itself by
    // returning 8,388,609 bytes. Exactly 8,388,608 is still accepted.
    std::optional<QByteArray> bytes = fd.readUpTo(largest + 1);
    if (!bytes) {
        throw claudeHooksFileError(errno, subject, false);
    }
    if (bytes->size() > largest) {
        throw tooLarge();
    }
    file.bytes = std::move(*bytes);
    return file;
}

} // namespace

namespace ClaudeActivity {

// This text is also how installed entries are recognised. Another executable, folder or quoting
// makes a different string, and merging then leaves the earlier entry in place as if it were
// someone else's.
QString hookCommand(const QString &executable, const QString &folder)
{
    return claudeHooksQuoted(executable) + u" --claude-hook "_s + claudeHooksQuoted(folder);
}

// Works on a parsed copy, so an exception at a later event discards the changes already made for
// earlier ones.
QByteArray merging(const QByteArray &settingsText, const QString &executable, const QString &folder,
                   bool remove)
{
    ClaudeHooksJson settings = claudeHooksParsed(settingsText);
    if (settings.contains("hooks") && !settings["hooks"].is_object()) {
        throw DomainError::invalid(
            u"Claude settings has an unsupported hooks value; no settings were changed."_s);
    }
    // The lookup inserts null when the member is missing. A null written in the file was refused
    // just above, so null here can only mean absent.
    ClaudeHooksJson &hooks = settings["hooks"];
    if (hooks.is_null()) {
        hooks = ClaudeHooksJson::object();
    }
    const std::string command = hookCommand(executable, folder).toStdString();

    // QMap's keys are in ascending order, so the first problem met is the same on every run.
    const QStringList events = states().keys();
    for (const QString &name : events) {
        const std::string event = name.toStdString();
        const auto member = hooks.find(event);
        if (member != hooks.end() && !(member->is_array() && claudeHooksAllObjects(*member))) {
            throw DomainError::invalid(u"A Claude hook entry has an unsupported format."_s);
        }
        ClaudeHooksJson kept = ClaudeHooksJson::array();
        // A missing event gives an empty array and no passes. The conditional yields a temporary
        // copy, which the loop keeps alive until it ends.
        for (const ClaudeHooksJson &item : member != hooks.end() ? *member : ClaudeHooksJson::array()) {
            const auto entries = item.find("hooks");
            // An unfamiliar group stops the whole change, because rebuilding it could lose what it
            // holds.
            if (item.empty() || entries == item.end() || !entries->is_array()
                || !claudeHooksAllObjects(*entries)) {
                throw DomainError::invalid(u"A Claude hook group is incomplete."_s);
            }
            ClaudeHooksJson others = ClaudeHooksJson::array();
            for (const ClaudeHooksJson &entry : *entries) {
                const auto entryCommand = entry.find("command");
                // Entries without a command, or with one that is not a string, are kept like any
                // other foreign entry.
                if (!(entryCommand != entry.end() && entryCommand->is_string() && *entryCommand == command)) {
                    others.push_back(entry);
                }
            }
            // A group that held only our entry goes entirely, as does one whose list was already
            // empty.
            if (others.empty()) {
                continue;
            }
            // Starting from a copy keeps the matcher and other members: a group with entries A and
            // ours comes out with A alone and the rest unchanged.
            ClaudeHooksJson group = item;
            group["hooks"] = std::move(others);
            kept.push_back(std::move(group));
        }
        // The old copy was filtered out above, so installing again over this function's own output
        // gives identical bytes and install can stop early.
        if (!remove) {
            kept.push_back(claudeHooksOwnGroup(command));
        }
        // Reached only on removal, as installing has just added a group. Erasing an event that was
        // never there does nothing.
        if (kept.empty()) {
            hooks.erase(event);
        } else {
            hooks[event] = std::move(kept);
        }
    }
    // Indented by two spaces, as Claude Code writes the file.
    return QByteArray::fromStdString(settings.dump(2) + '\n');
}

void install(const QString &settings, const QString &executable, const QString &folder, bool remove)
{
    const std::optional<ClaudeHooksFile> old = claudeHooksRead(settings);
    // A missing file is merged as an empty object.
    const QByteArray bytes = merging(old ? old->bytes : "{}"_ba, executable, folder, remove);
    if (!old) {
        // Never over a file that someone else created meanwhile.
        try {
            AtomicFile::create(settings, bytes);
        } catch (const PosixError &error) {
            if (error.code() == EEXIST) {
                throw DomainError::invalid(
                    u"Claude settings changed while preparing the hooks. Try again."_s);
            }
            throw claudeHooksFileError(error.code(), u"Claude settings"_s, true);
        }
        return;
    }
    // Compares text, not meaning: a file with other spacing or member order is rewritten even if
    // its hooks are already right.
    if (bytes == old->bytes) {
        return;
    }
    // Guards against losing an edit saved since the first read; a file deleted meanwhile counts as
    // changed too.
    const std::optional<ClaudeHooksFile> again = claudeHooksRead(settings);
    if (!again || again->bytes != old->bytes) {
        throw DomainError::invalid(u"Claude settings changed while preparing the hooks. Try again."_s);
    }
    // The fresh UUID gives each backup its own name, so earlier backups survive.
    const QString backup = QFileInfo(settings).absolutePath() + u"/settings.halvorn-backup-"_s
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".json"_s;
    try {
        // Must come before the replacement: if the backup fails, the exception leaves the settings
        // as they were.
        AtomicFile::create(backup, old->bytes, old->mode);
    } catch (const PosixError &error) {
        throw claudeHooksFileError(error.code(), u"The backup of Claude settings"_s, true);
    }
    try {
        AtomicFile::write(settings, bytes, AtomicFile::Sync::none, old->mode);
    } catch (const PosixError &error) {
        throw claudeHooksFileError(error.code(), u"Claude settings"_s, true);
    }
}

} // namespace ClaudeActivity
