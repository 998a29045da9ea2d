#include "services/usage/ClaudeHooks.h"

#include "model/common/AtomicFile.h"
#include "model/common/FileDescriptor.h"
#include "model/common/JsonWriter.h"
#include "services/connection/ProviderData.h"
#include "services/usage/ClaudeActivity.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString claudeHooksQuoted(QString path)
{
    return u"'"_s + path.replace(u"'"_s, u"'\\''"_s) + u"'"_s;
}

bool claudeHooksAllObjects(const QJsonArray &array)
{
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &item) { return item.isObject(); });
}

QJsonObject claudeHooksOwnGroup(const QString &command)
{
    const QJsonObject entry {
        { u"type"_s, u"command"_s },
        { u"command"_s, command },
        { u"timeout"_s, 5 },
        { u"async"_s, true },
    };
    return QJsonObject {
        { u"matcher"_s, QString() },
        { u"hooks"_s, QJsonArray { entry } },
    };
}

struct ClaudeHooksFile
{
    QByteArray bytes;
    mode_t mode = 0600;
};

// The settings file's bytes, never through a link; none when there is no file.
std::optional<ClaudeHooksFile> claudeHooksRead(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw PosixError(errno);
    }
    if (S_ISLNK(info.st_mode)) {
        throw DomainError::invalid(
            u"Choose the real Claude settings file; its current path is a symbolic link."_s);
    }
    const FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        if (errno == ELOOP) {
            throw DomainError::invalid(
                u"Choose the real Claude settings file; its current path is a symbolic link."_s);
        }
        throw PosixError(errno);
    }
    if (::fstat(fd.get(), &info) != 0) {
        throw PosixError(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw PosixError(EINVAL);
    }
    ClaudeHooksFile file;
    file.mode = info.st_mode & 07777;
    std::optional<QByteArray> bytes = fd.readUpTo(std::numeric_limits<qsizetype>::max());
    if (!bytes) {
        throw PosixError(errno);
    }
    file.bytes = std::move(*bytes);
    return file;
}

} // namespace

namespace ClaudeActivity {

QString hookCommand(const QString &executable, const QString &folder)
{
    return claudeHooksQuoted(executable) + u" --claude-hook "_s + claudeHooksQuoted(folder);
}

QJsonObject merging(const QJsonObject &settings, const QString &executable, const QString &folder,
                    bool remove)
{
    const QJsonValue present = settings.value("hooks"_L1);
    if (!present.isUndefined() && !present.isObject()) {
        throw DomainError::invalid(
            u"Claude settings has an unsupported hooks value; no settings were changed."_s);
    }
    QJsonObject hooks = present.toObject();
    const QString command = hookCommand(executable, folder);

    // QMap's keys are in ascending order, so the first problem met is the same on every run.
    const QStringList events = states().keys();
    for (const QString &event : events) {
        const QJsonValue member = hooks.value(event);
        if (!member.isUndefined() && !(member.isArray() && claudeHooksAllObjects(member.toArray()))) {
            throw DomainError::invalid(u"A Claude hook entry has an unsupported format."_s);
        }
        QJsonArray kept;
        for (const QJsonValue &item : member.toArray()) {
            QJsonObject group = item.toObject();
            const QJsonValue entries = group.value("hooks"_L1);
            if (group.isEmpty() || !entries.isArray() || !claudeHooksAllObjects(entries.toArray())) {
                throw DomainError::invalid(u"A Claude hook group is incomplete."_s);
            }
            QJsonArray others;
            for (const QJsonValue &entry : entries.toArray()) {
                const QJsonValue entryCommand = entry.toObject().value("command"_L1);
                if (!(entryCommand.isString() && entryCommand.toString() == command)) {
                    others.append(entry);
                }
            }
            if (others.isEmpty()) {
                continue;
            }
            group.insert(u"hooks"_s, others);
            kept.append(group);
        }
        if (!remove) {
            kept.append(claudeHooksOwnGroup(command));
        }
        if (kept.isEmpty()) {
            hooks.remove(event);
        } else {
            hooks.insert(event, kept);
        }
    }
    QJsonObject changed = settings;
    changed.insert(u"hooks"_s, hooks);
    return changed;
}

void install(const QString &settings, const QString &executable, const QString &folder, bool remove)
{
    const std::optional<ClaudeHooksFile> old = claudeHooksRead(settings);
    QJsonObject current;
    if (old) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(old->bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            throw DomainError::invalid(endSentence(error.errorString()));
        }
        current = ProviderData::object(document.isObject() ? QJsonValue(document.object())
                                                           : QJsonValue(document.array()));
    }
    const QByteArray bytes = JsonWriter::write(merging(current, executable, folder, remove));
    if (!old) {
        // Never over a file that someone else created meanwhile.
        try {
            AtomicFile::create(settings, bytes);
        } catch (const PosixError &error) {
            if (error.code() == EEXIST) {
                throw DomainError::invalid(
                    u"Claude settings changed while preparing the hooks. Try again."_s);
            }
            throw;
        }
        return;
    }
    if (bytes == old->bytes) {
        return;
    }
    const std::optional<ClaudeHooksFile> again = claudeHooksRead(settings);
    if (!again || again->bytes != old->bytes) {
        throw DomainError::invalid(u"Claude settings changed while preparing the hooks. Try again."_s);
    }
    const QString backup = QFileInfo(settings).absolutePath() + u"/settings.halvorn-backup-"_s
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".json"_s;
    AtomicFile::create(backup, old->bytes, old->mode);
    AtomicFile::write(settings, bytes, AtomicFile::Sync::none, old->mode);
}

} // namespace ClaudeActivity
