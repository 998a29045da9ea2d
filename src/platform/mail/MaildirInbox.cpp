/*
 * Reads a Maildir in two passes: the first lists new/ and cur/ and counts unread messages without
 * opening any, the second opens just the newest few for their headers. Listing fills Entry
 * records, a partial sort brings the newest to the front, and each of those goes through
 * headerBlock, parse and decoded into a MailSummary. Both passes watch the stop token. The inbox
 * keeps nothing but its folder path, so each read starts afresh.
 */
#include "platform/mail/MaildirInbox.h"

#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gmime/gmime.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// How often the listing looks whether it should stop.
constexpr int stopCheckInterval = 1024;

struct Entry
{
    qint64 delivered = 0;
    std::string name;
    // True for an entry of new/; it also tells read() which folder to build the path from.
    bool fresh = false;
};

// Closes its descriptor on each way out of headerBlock. It must not be copied, or both copies
// would close the same descriptor.
struct FileDescriptor
{
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Delivery names begin with the delivery time in seconds ("1700000000.M1P2.host:2,S"); a name
// that does not falls back to the file's modification time.
qint64 deliveryTime(int folder, const char *name)
{
    qint64 seconds = 0;
    const char *at = name;
    // The bound keeps the sum from overflowing: a run of digits that is too long ends the loop
    // with a digit still at hand, so the test for '.' fails and the modification time is used.
    while (*at >= '0' && *at <= '9' && seconds < (qint64(1) << 40)) {
        seconds = seconds * 10 + (*at - '0');
        ++at;
    }
    if (at != name && *at == '.') {
        return seconds;
    }
    struct stat info
    { };
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? qint64(info.st_mtime) : 0;
}

// A message in cur/ has been seen once the flags after ":2," hold "S".
bool isSeen(const char *name)
{
    const char *info = std::strstr(name, ":2,");
    // The search starts after the three characters of ":2,", so an "S" in the host name does not
    // count: "1.M1.HOST:2,F" is unseen, "1.M1.HOST:2,FS" is seen.
    return info && std::strchr(info + 3, 'S');
}

bool isRegularFile(int folder, const dirent *entry)
{
    if (entry->d_type == DT_REG) {
        return true;
    }
    // Some file systems do not report a type; only then is the extra fstatat needed. Links have a
    // type of their own and are refused here.
    if (entry->d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info
    { };
    return ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// The regular files of new/ or cur/; false when the folder cannot be opened.
bool list(const QByteArray &path, bool fresh, std::vector<Entry> &entries, int &unread,
          const std::stop_token &stop)
{
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    // The directory stream owns the descriptor from here on.
    const std::unique_ptr<DIR, int (*)(DIR *)> stream(::fdopendir(folder), &::closedir);
    if (!stream) {
        ::close(folder);
        return false;
    }
    int count = 0;
    while (const dirent *entry = ::readdir(stream.get())) {
        // Stopping still returns true because the folder did open; read() checks the token again
        // and drops the partial list.
        if (++count % stopCheckInterval == 0 && stop.stop_requested()) {
            return true;
        }
        // Dot names are the folder itself, its parent and files being written.
        if (entry->d_name[0] == '.' || !isRegularFile(folder, entry)) {
            continue;
        }
        const bool unseen = fresh || !isSeen(entry->d_name);
        unread += unseen ? 1 : 0;
        entries.push_back(Entry { deliveryTime(folder, entry->d_name), entry->d_name, fresh });
    }
    return true;
}

// The message's header block, from at most headerLimit bytes of a regular file; empty when the
// entry is no longer a regular file.
QByteArray headerBlock(const QByteArray &path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type is then checked
    // on the open descriptor, so it holds for the very file that is read.
    FileDescriptor file { ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) };
    struct stat info
    { };
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    QByteArray bytes(MaildirInbox::headerLimit, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += got;
    }
    bytes.truncate(filled);
    bytes.replace("\r\n", "\n");
    const qsizetype end = bytes.indexOf("\n\n");
    // Keeps the line break that ends the last header: in "Subject: a\n\nbody" the blank line is
    // found at 10, and the first 11 bytes are returned. Without a blank line the whole block
    // counts as headers.
    return end < 0 ? bytes : bytes.left(end + 1);
}

struct Headers
{
    QByteArray subject;
    QByteArray from;
    QByteArray messageId;
    bool hasSubject = false;
};

// Unfolds the header lines and keeps the three the inbox shows.
Headers parse(const QByteArray &block)
{
    Headers headers;
    QByteArray name;
    QByteArray value;
    // Stores the header gathered so far. It runs only once the next header line or the end is
    // reached, since folded lines may still add to the value. Of repeated headers, the first
    // Subject and the first non-empty From and Message-ID win.
    const auto keep = [&headers, &name, &value] {
        const QByteArray key = name.trimmed().toLower();
        if (key == "subject" && !headers.hasSubject) {
            headers.subject = value.trimmed();
            headers.hasSubject = true;
        } else if (key == "from" && headers.from.isEmpty()) {
            headers.from = value.trimmed();
        } else if (key == "message-id" && headers.messageId.isEmpty()) {
            headers.messageId = value.trimmed();
        }
        name.clear();
        value.clear();
    };
    for (const QByteArray &line : block.split('\n')) {
        // A line that starts with a blank continues the header before it: "Subject: Hello"
        // followed by " world" gives "Hello world".
        if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
            value += ' ';
            value += line.trimmed();
            continue;
        }
        if (!name.isEmpty()) {
            keep();
        }
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            name = line.left(colon);
            value = line.mid(colon + 1);
        }
    }
    // Needed when the block does not end in a line break, as when it was cut at headerLimit;
    // otherwise the empty piece after the last break has already stored the header.
    if (!name.isEmpty()) {
        keep();
    }
    return headers;
}

// A header's text with its encoded-words decoded; undeclared 8-bit text is taken as UTF-8 or,
// failing that, the locale's charsets.
QString decoded(const QByteArray &raw)
{
    static std::once_flag started;
    // GMime must be initialised before its decoder is used, and reads may come from several
    // threads.
    std::call_once(started, [] { g_mime_init(); });
    if (raw.isEmpty()) {
        return {};
    }
    const std::unique_ptr<char, void (*)(gpointer)> text(
        g_mime_utils_header_decode_text(nullptr, raw.constData()), &g_free);
    return text ? QString::fromUtf8(text.get()).simplified() : QString::fromUtf8(raw).simplified();
}

} // namespace

MaildirInbox::MaildirInbox(QString folder)
    : m_folder(std::move(folder))
{
}

QString MaildirInbox::missingSentence(const QString &folder)
{
    return QStringLiteral("No mail folder was found at %1. Keep your inbox there as a Maildir, "
                          "or set MAILDIR, then connect again.")
        .arg(DisplayText::quoted(folder));
}

bool MaildirInbox::isAvailable() const
{
    const QFileInfo cur(m_folder + QStringLiteral("/cur"));
    const QFileInfo fresh(m_folder + QStringLiteral("/new"));
    // isDir() follows links, so they are ruled out separately, in line with the O_NOFOLLOW in
    // list().
    return (cur.isDir() && !cur.isSymLink()) || (fresh.isDir() && !fresh.isSymLink());
}

MailboxRead MaildirInbox::read(std::stop_token stop)
{
    const QByteArray root = QFile::encodeName(m_folder);
    std::vector<Entry> entries;
    MailboxRead read;
    const bool hasNew = list(root + "/new", true, entries, read.unread, stop);
    const bool hasCur = list(root + "/cur", false, entries, read.unread, stop);
    if (!hasNew && !hasCur) {
        throw DomainError(missingSentence(m_folder));
    }
    // A count from a half-finished listing would be wrong, so an empty result is returned instead.
    if (stop.stop_requested()) {
        return {};
    }

    const auto newer = [](const Entry &a, const Entry &b) {
        // The name breaks ties, so messages delivered in the same second keep a fixed order.
        return a.delivered != b.delivered ? a.delivered > b.delivered : a.name > b.name;
    };
    // With 500 entries only the first 20 are put in order; with 3, all of them are.
    const auto end = entries.begin() + std::min<std::ptrdiff_t>(listed, std::ssize(entries));
    std::partial_sort(entries.begin(), end, entries.end(), newer);
    for (auto entry = entries.begin(); entry != end && !stop.stop_requested(); ++entry) {
        const QByteArray path
            = root + (entry->fresh ? "/new/" : "/cur/") + QByteArray::fromStdString(entry->name);
        const Headers headers = parse(headerBlock(path));
        MailSummary message;
        message.id = QString::fromUtf8(headers.messageId);
        if (message.id.isEmpty()) {
            // The position stands in for a missing Message-ID, "0" for the first message, so such
            // an id can change between reads.
            message.id = QString::number(read.messages.size());
        }
        message.subject = decoded(headers.subject);
        if (message.subject.isEmpty()) {
            message.subject = QStringLiteral("No subject");
        }
        message.sender = decoded(headers.from);
        read.messages.append(std::move(message));
    }
    return read;
}
