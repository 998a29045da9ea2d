/*
 * Keeps pictures as files named by the SHA-256 of their bytes and lists them in a JSON index.
 * load() reads the index once; data(), add() and collect() call it before they take m_lock, and an
 * unreadable index stops all three. add() writes the picture and then the index, and collect()
 * moves unreferenced pictures to the archive and then writes the index. Both replace m_entries
 * only after the index is saved, and then emit changed(). The archive is cut back to its limit
 * after each move.
 */
#include "services/icons/AssetStore.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"
#include "model/common/ByteCount.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/common/FileDescriptor.h"
#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"
#include "services/ServicesLog.h"
#include "services/icons/PictureDecoder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// These texts are stored in the index as contentType, so changing one would make decodeIndex()
// refuse the indexes that hold it.
const QString pngType = QStringLiteral("public.png");
const QString jpegType = QStringLiteral("public.jpeg");
const QString heicType = QStringLiteral("public.heic");

// The longest side at which add() proves that a picture decodes.
constexpr int checkedSide = 1024;

// The names in an open folder, hidden ones included, in the order the folder lists them.
QList<QByteArray> folderNames(int folder)
{
    QList<QByteArray> names;
    // closedir() closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's stays open. The two share a read position, so a second listing of the same
    // descriptor would start at the end.
    const int listed = ::dup(folder);
    DIR *const listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        // When fdopendir() fails it hasn't taken the descriptor over, so it is closed here.
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    while (const dirent *entry = ::readdir(listing)) {
        // Copied at once, since the next readdir() may overwrite the entry.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            names.append(name);
        }
    }
    ::closedir(listing);
    return names;
}

// Deletes the item `name` of an open folder, a folder with all it holds, and never follows a
// link: a link goes, what it points to stays. Whatever cannot be deleted stays.
void removeItem(int parent, const QByteArray &name)
{
    // A plain unlink removes files and links. A folder fails with EISDIR or EPERM, depending on
    // the system, and goes on below; any other error leaves the item where it is.
    if (::unlinkat(parent, name.constData(), 0) == 0 || (errno != EISDIR && errno != EPERM)) {
        return;
    }
    // The folders being emptied, each with the name it has in the one before; a stack rather
    // than recursion, so a deep tree cannot exhaust the thread's stack, and of bounded height,
    // since each holds a descriptor open.
    constexpr std::size_t deepest = 128;
    struct Level
    {
        // Owns the folder's descriptor, which closedir() closes.
        DIR *listing;
        QByteArray name;
    };
    std::vector<Level> levels;
    const auto enter = [&levels](int in, const QByteArray &folder) {
        // A folder below the 128th level isn't entered. It stays, and so do the folders above it,
        // because a folder that isn't empty can't be removed.
        if (levels.size() == deepest) {
            return;
        }
        // The item may have been replaced since the unlink failed; these flags refuse a link or a
        // file that now has its name.
        const int descriptor
            = ::openat(in, folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR *const listing = descriptor >= 0 ? ::fdopendir(descriptor) : nullptr;
        if (!listing) {
            if (descriptor >= 0) {
                ::close(descriptor);
            }
            return;
        }
        levels.push_back({ listing, folder });
    };
    enter(parent, name);
    while (!levels.empty()) {
        // Valid only until enter() adds a level, which may move the vector's contents, so nothing
        // below uses it after that call.
        Level &level = levels.back();
        const dirent *const entry = ::readdir(level.listing);
        if (!entry) {
            // The name must outlive its level, because the folder is removed through the one above
            // it, or through parent once the stack is empty.
            const QByteArray emptied = level.name;
            ::closedir(level.listing);
            levels.pop_back();
            ::unlinkat(levels.empty() ? parent : ::dirfd(levels.back().listing), emptied.constData(),
                       AT_REMOVEDIR);
            continue;
        }
        const QByteArray child(entry->d_name);
        if (child == "." || child == "..") {
            continue;
        }
        // Borrowed from the listing, which closes it; it must not be closed here.
        const int in = ::dirfd(level.listing);
        // Something that can't be deleted is passed over, and the listing goes on with the next
        // name.
        if (::unlinkat(in, child.constData(), 0) != 0 && (errno == EISDIR || errno == EPERM)) {
            enter(in, child);
        }
    }
}

QString repairMessage()
{
    return QStringLiteral(
        "The list of pictures needs repair before it can change. Nothing has been deleted.");
}

// The file name extension of a kept type; the index only ever holds accepted types.
QString extension(const QString &type)
{
    if (type == pngType) {
        return QStringLiteral("png");
    }
    if (type == jpegType) {
        return QStringLiteral("jpeg");
    }
    if (type == heicType) {
        return QStringLiteral("heic");
    }
    // The name pattern in removeLeftovers() repeats these extensions, this one included, and has
    // to change along with them.
    return QStringLiteral("dat");
}

// The decoder that reads a kept type.
QByteArray readerFormat(const QString &type)
{
    if (type == pngType) {
        return "png";
    }
    if (type == jpegType) {
        return "jpeg";
    }
    return "heic";
}

// The accepted type the content has, or empty.
QString signatureType(const QByteArray &bytes)
{
    // The content alone decides the type; the file name's extension plays no part.
    const QByteArray format = PictureDecoder::signatureFormat(bytes);
    if (format == "png") {
        return pngType;
    }
    if (format == "jpeg") {
        return jpegType;
    }
    if (format == "heic") {
        return heicType;
    }
    return {};
}

// Dates in the index: ISO 8601 internet date-time, whole seconds, UTC written with "Z".
QString dateText(const QDateTime &date)
{
    // A time of 14:30:00 at +02:00 is written as 12:30:00Z.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

QDateTime parseDate(const QString &text)
{
    // Qt's ISO reading also accepts looser forms, such as a date alone, so the pattern first
    // insists on seconds and an offset. Month 13 passes the pattern but is then found invalid.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})")));
    const QDateTime date
        = form.match(text).hasMatch() ? QDateTime::fromString(text, Qt::ISODate) : QDateTime();
    if (!date.isValid()) {
        throw DecodingError(
            QStringLiteral("The date %1 is not an internet date-time.").arg(DisplayText::quoted(text)));
    }
    return date.toUTC();
}

bool isDigestText(const QString &id)
{
    // Upper-case digits are refused, as identifier() never makes them. The id becomes part of a
    // file path, so this also keeps slashes and dots out of it.
    return id.size() == 64 && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// The entries of an index file, or DecodingError when the file is not a readable index.
QList<Asset> decodeIndex(const QByteArray &bytes)
{
    const QJsonObject index = JsonReader::parseObject(bytes);
    const QJsonArray list
        = JsonReader::array(JsonReader::required(index, QStringLiteral("assets")), QStringLiteral("assets"));
    const qint64 version = JsonReader::integer(JsonReader::required(index, QStringLiteral("version")),
                                               QStringLiteral("version"));
    QList<Asset> entries;
    entries.reserve(list.size());
    for (const QJsonValue &element : list) {
        const QJsonObject object = JsonReader::object(element, QStringLiteral("assets"));
        const auto field = [&object](const QString &key) { return JsonReader::required(object, key); };
        Asset asset;
        asset.added = parseDate(JsonReader::string(field(QStringLiteral("added")), QStringLiteral("added")));
        asset.bytes = JsonReader::integer(field(QStringLiteral("bytes")), QStringLiteral("bytes"));
        asset.contentType
            = JsonReader::string(field(QStringLiteral("contentType")), QStringLiteral("contentType"));
        asset.filename = JsonReader::string(field(QStringLiteral("filename")), QStringLiteral("filename"));
        asset.id = JsonReader::string(field(QStringLiteral("id")), QStringLiteral("id"));
        entries.append(asset);
    }

    // Tested after the entries are read, so a malformed entry is reported before a wrong version.
    if (version != 1) {
        throw DecodingError(QStringLiteral("The index has version %1.").arg(version));
    }
    QSet<QString> ids;
    for (const Asset &asset : std::as_const(entries)) {
        // An id stands for one file and one entry; data() would only ever find the first of two.
        if (ids.contains(asset.id)) {
            throw DecodingError(QStringLiteral("The id %1 is listed twice.").arg(asset.id));
        }
        ids.insert(asset.id);
    }
    for (const Asset &asset : std::as_const(entries)) {
        // One bad entry refuses the whole index. Skipping it instead would let the next save()
        // write a list without it.
        if (!isDigestText(asset.id) || asset.bytes < 1
            || !AssetStore::accepted().contains(asset.contentType)) {
            throw DecodingError(QStringLiteral("The entry %1 is not valid.").arg(asset.id));
        }
    }
    return entries;
}

QJsonObject encodeAsset(const Asset &asset)
{
    // decodeIndex() requires each of these keys, so the two have to change together.
    return QJsonObject {
        { QStringLiteral("added"), dateText(asset.added) },
        { QStringLiteral("bytes"), asset.bytes },
        { QStringLiteral("contentType"), asset.contentType },
        { QStringLiteral("filename"), asset.filename },
        { QStringLiteral("id"), asset.id },
    };
}

// Why a picture could not be written into the pictures folder, and what to do.
QString notKept(int error, const QString &folder)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("The picture could not be kept: the disk is full. Make room and try again.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("The picture could not be kept: you may not write to ")
            + DisplayText::isolated(folder) + QStringLiteral(". Check its permissions.");
    case ENOTDIR:
    case EEXIST:
        return QStringLiteral("The picture could not be kept: a file stands where the folder ")
            + DisplayText::isolated(folder) + QStringLiteral(" should be. Move it and try again.");
    default:
        return QStringLiteral("The picture could not be kept in ") + DisplayText::isolated(folder)
            + QStringLiteral(". Try again.");
    }
}

// Creates a folder of the store with its missing parents; one the store creates is readable by
// the user alone, as the pictures are personal.
void makeFolder(const QString &path)
{
    // Asked before the folder is made, since afterwards it exists either way. A folder that was
    // already there keeps the permissions it had.
    const bool existed = QFileInfo(path).isDir();
    AtomicFile::makeFolders(path);
    if (!existed) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A picture's file written into the folder, made first; a failure in words for the user, since
// the system's words for the error are no sentence.
void writePicture(const QString &folder, const QString &path, const QByteArray &bytes)
{
    // Only system errors are put into words here; other exceptions pass through unchanged.
    try {
        makeFolder(folder);
        AtomicFile::write(path, bytes);
    } catch (const PosixError &failure) {
        throw IoError(notKept(failure.code(), folder));
    }
}

} // namespace

// Nothing is read yet: the index is loaded by the first call that needs it.
AssetStore::AssetStore(QString dataFolder, qint64 itemLimit, qint64 totalLimit, int archivedLimit,
                       QObject *parent)
    : QObject(parent)
    , m_root(std::move(dataFolder))
    , m_itemLimit(itemLimit)
    , m_totalLimit(totalLimit)
    , m_archivedLimit(archivedLimit)
{
}

const QStringList &AssetStore::accepted()
{
    static const QStringList types = { pngType, jpegType, heicType };
    return types;
}

QString AssetStore::folder() const
{
    return m_root + u'/' + QLatin1String(folderName);
}

QString AssetStore::indexPath() const
{
    return folder() + u'/' + QLatin1String(indexFileName);
}

QString AssetStore::archiveFolder() const
{
    return folder() + u'/' + QLatin1String(archiveFolderName);
}

QString AssetStore::filePath(const Asset &asset) const
{
    // Built from the digest and the type, so the name the user sees never becomes part of a path.
    return folder() + u'/' + asset.id + u'.' + extension(asset.contentType);
}

QString AssetStore::archivePath(const Asset &asset) const
{
    return archiveFolder() + u'/' + asset.id + u'.' + extension(asset.contentType);
}

int AssetStore::removeLeftovers(const QString &dataFolder, const QDateTime &before)
{
    // A picture's name: the SHA-256 of its bytes and the extension of its format.
    static const QRegularExpression picture(QStringLiteral("^[0-9a-f]{64}\\.(png|jpeg|heic|dat)$"));
    const auto pictureName = [](QStringView name) { return picture.match(name).hasMatch(); };
    const QString folder = dataFolder + u'/' + QLatin1String(folderName);
    // The index's name counts in the main folder only, since the archive holds just pictures. The
    // two counts are added up.
    return AtomicFile::removeLeftovers(
               folder,
               [&](QStringView name) { return name == QLatin1String(indexFileName) || pictureName(name); },
               before)
        + AtomicFile::removeLeftovers(folder + u'/' + QLatin1String(archiveFolderName), pictureName, before);
}

QList<Asset> AssetStore::entries() const
{
    // Returns a copy made under the lock. It doesn't load the index, so the list is empty until
    // load() has run.
    const std::lock_guard lock(m_lock);
    return m_entries;
}

void AssetStore::load()
{
    const std::lock_guard lock(m_lock);
    if (m_loaded) {
        // After a failed read each further call throws, which keeps add() and collect() from
        // writing a new index over the one that couldn't be read.
        if (!m_readable) {
            throw DomainError(repairMessage());
        }
        return;
    }
    // Set before anything is read: a failed read is never tried again in this process.
    m_loaded = true;
    const QString path = indexPath();
    try {
        const BoundedFile::Result file = BoundedFile::read(path, maximumIndexBytes);
        // No index yet means a new store: it stays readable, with an empty list.
        if (file.refusal == BoundedFile::Refusal::missing) {
            return;
        }
        if (!file) {
            throw DecodingError(BoundedFile::reason(file, QStringLiteral("the index")));
        }
        // Assigned only when the whole index was accepted, so a failure leaves no partial list
        // behind.
        m_entries = decodeIndex(file.bytes);
    } catch (const std::exception &failure) {
        qCWarning(lcIcons) << "The pictures' index could not be read:" << failure.what();
        m_readable = false;
        throw DomainError(QStringLiteral("Your pictures couldn't be read. They have been kept at ")
                          + DisplayText::isolated(QFileInfo(path).absoluteFilePath()) + u'.');
    }
}

QByteArray AssetStore::data(const QString &id)
{
    // load() takes m_lock itself and gives it back, so it has to run before the lock is taken
    // here.
    load();
    const std::lock_guard lock(m_lock);
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&id](const Asset &asset) { return asset.id == id; });
    if (entry == m_entries.cend()) {
        throw DomainError(QStringLiteral("That picture is no longer stored."));
    }
    // Every kept picture was within the limit when it was added.
    BoundedFile::Result file = BoundedFile::read(filePath(*entry), m_itemLimit);
    if (file.refusal == BoundedFile::Refusal::missing) {
        throw DomainError(DisplayText::quoted(entry->filename)
                          + QStringLiteral(" is missing from your pictures."));
    }
    // The log gets the exact reason, while the user sees the same sentence as for a missing file.
    if (!file) {
        qCWarning(lcIcons) << "A kept picture was refused:"
                           << BoundedFile::reason(file, QStringLiteral("the file"));
        throw DomainError(DisplayText::quoted(entry->filename)
                          + QStringLiteral(" is missing from your pictures."));
    }
    // A member of a local variable isn't moved by a plain return, so without std::move the bytes
    // would be passed on as a copy.
    return std::move(file.bytes);
}

Asset AssetStore::add(const QByteArray &bytes, const QString &filename, Check check)
{
    load();
    const std::lock_guard lock(m_lock);
    // Comes before the size test, so a file that is no picture is reported as such however large
    // it is.
    const QString type = imageType(bytes, check);
    if (bytes.size() > m_itemLimit) {
        throw DomainError(tooLarge(filename, bytes.size()));
    }
    const QString id = identifier(bytes);
    // Starts with the new picture and gains each stored one, so the limit is tested against the
    // store as it would be afterwards.
    qint64 total = bytes.size();
    for (const Asset &entry : std::as_const(m_entries)) {
        // The same bytes give the same id, so the existing entry is returned with its first name
        // and date. The total isn't tested, and no index is written.
        if (entry.id == id) {
            // A listed picture whose file went missing is written again, so that choosing it
            // again repairs whatever shows it.
            if (const QString path = filePath(entry); !QFileInfo::exists(path)) {
                writePicture(folder(), path, bytes);
            }
            return entry;
        }
        // Sizes come from a file: the sum stops at the largest count rather than overflow.
        total = entry.bytes > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max()
                                                                         : total + entry.bytes;
    }
    // Reaching the limit exactly is allowed: with a limit of 100 and 70 stored, a picture of 30
    // fits and one of 31 is refused.
    if (total > m_totalLimit) {
        throw DomainError(QStringLiteral("Your pictures would come to ")
                          + ByteCount::text(total, ByteCount::Base::decimal) + QStringLiteral(", over the ")
                          + ByteCount::text(m_totalLimit, ByteCount::Base::decimal)
                          + QStringLiteral(" limit. Remove one first."));
    }

    Asset asset;
    asset.id = id;
    asset.filename = cleanName(filename);
    asset.contentType = type;
    asset.bytes = bytes.size();
    // Whole seconds, as the index keeps them, so an entry equals itself after a restart.
    asset.added = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);

    const QString path = filePath(asset);
    // Written before the index, so a stop in between leaves an unlisted file rather than an entry
    // without a picture.
    writePicture(folder(), path, bytes);
    // The change is made on a copy, so m_entries still matches the index on disk if saving fails.
    QList<Asset> updated = m_entries;
    updated.append(asset);
    try {
        save(updated);
    } catch (const PosixError &failure) {
        // No entry will list this picture, so its file is taken away again; the branch below does
        // the same for other errors.
        QFile::remove(path);
        throw IoError(notKept(failure.code(), folder()));
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    m_entries = std::move(updated);
    Q_EMIT changed();
    return asset;
}

QString AssetStore::tooLarge(const QString &filename, qint64 bytes) const
{
    return DisplayText::quoted(filename) + QStringLiteral(" is ")
        + ByteCount::text(bytes, ByteCount::Base::decimal)
        + QStringLiteral(". The largest picture this keeps is ")
        + ByteCount::text(m_itemLimit, ByteCount::Base::decimal) + u'.';
}

QList<Asset> AssetStore::collect(const QSet<QString> &referenced)
{
    load();
    const std::lock_guard lock(m_lock);
    QList<Asset> kept;
    QList<Asset> moved;
    for (const Asset &entry : std::as_const(m_entries)) {
        (referenced.contains(entry.id) ? kept : moved).append(entry);
    }
    // When every picture is still referenced, no index is written and no signal is sent.
    if (moved.isEmpty()) {
        return moved;
    }
    try {
        for (const Asset &entry : std::as_const(moved)) {
            archive(entry);
        }
        save(kept);
    } catch (const PosixError &failure) {
        throw IoError(notKept(failure.code(), folder()));
    }
    m_entries = std::move(kept);
    Q_EMIT changed();
    return moved;
}

QString AssetStore::signature(const QByteArray &bytes)
{
    return signatureType(bytes);
}

QString AssetStore::imageType(const QByteArray &bytes, Check check)
{
    // Tested first, because empty content has no signature either and would be reported as
    // unreadable.
    if (bytes.isEmpty()) {
        throw DomainError(QStringLiteral("That file is empty."));
    }
    const QString type = signatureType(bytes);
    if (type.isEmpty()) {
        // Looked up only to word the refusal: an image in another format is named, and anything
        // else is said not to be an image.
        const QMimeType mime = QMimeDatabase().mimeTypeForData(bytes);
        if (mime.name().startsWith(QStringLiteral("image/"))) {
            const QString description = mime.comment().isEmpty() ? mime.name() : mime.comment();
            throw DomainError(description
                              + QStringLiteral(" isn't a picture format this keeps. Use PNG, JPEG or HEIC."));
        }
        throw DomainError(QStringLiteral("That file couldn't be read as an image."));
    }
    // The header check is the cheaper one and leaves the picture itself undecoded, so damage
    // further in can go unnoticed.
    if (check == Check::header) {
        PictureDecoder::checkHeader(bytes, readerFormat(type));
        return type;
    }
    // Decoded at a bounded size: large photographs need not be held whole just to be checked.
    PictureDecoder::decode(bytes, checkedSide, readerFormat(type));
    return type;
}

QString AssetStore::identifier(const QByteArray &bytes)
{
    // The 32 bytes of the digest become 64 lower-case digits, the form isDigestText() demands.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString AssetStore::cleanName(const QString &filename)
{
    // "holiday/cat.png" becomes "cat.png". Without a slash the whole text is kept, as -1 + 1 is 0.
    QString name = filename.mid(filename.lastIndexOf(u'/') + 1);
    // Done before trimming, so blanks that sit behind a null character at either end go too.
    name.remove(QChar(0));
    name = name.trimmed();
    // Reached by an empty name, by blanks alone and by a path that ends in a slash.
    if (name.isEmpty()) {
        return QStringLiteral("Picture");
    }
    // Cut at 255 user-perceived characters, never inside one.
    constexpr int limit = 255;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        // The first boundary found is the end of the first character, so count is the number of
        // characters passed. A name of exactly 255 is returned whole.
        if (++count == limit) {
            return name.left(graphemes.position());
        }
    }
    return name;
}

void AssetStore::save(const QList<Asset> &entries)
{
    // Made again here in case it is gone, since collect() can save without having written any
    // picture.
    makeFolder(folder());
    QJsonArray list;
    for (const Asset &asset : entries) {
        list.append(encodeAsset(asset));
    }
    const QJsonObject index { { QStringLiteral("assets"), list }, { QStringLiteral("version"), 1 } };
    AtomicFile::write(indexPath(), JsonWriter::write(index));
}

void AssetStore::archive(const Asset &asset)
{
    const QString source = filePath(asset);
    // A picture whose file is already gone has nothing to move, and collect() still drops its
    // entry.
    if (!QFileInfo::exists(source)) {
        return;
    }
    makeFolder(archiveFolder());
    const QString target = archivePath(asset);
    QFile::remove(target);
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is read straight after the failed rename, before another call can change it.
        throw PosixError(errno);
    }
    trimArchive();
}

void AssetStore::trimArchive()
{
    // Opened without following a link: an archive that is a link elsewhere lists as empty, so
    // nothing outside the store is ever deleted.
    const FileDescriptor folder(::open(QFile::encodeName(archiveFolder()).constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        return;
    }
    const QList<QByteArray> names = folderNames(folder.get());
    // A negative limit counts as 0, which keeps nothing in the archive.
    const qsizetype limit = std::max(0, m_archivedLimit);
    if (names.size() <= limit) {
        return;
    }
    struct Item
    {
        QByteArray name;
        qint64 modified;
    };
    QList<Item> dated;
    dated.reserve(names.size());
    for (const QByteArray &name : names) {
        // An item's own date, a link's and not its target's; one that cannot be read counts as
        // the oldest.
        struct stat status = {};
        // Dates are compared in nanoseconds: 2 seconds and 5 nanoseconds become 2000000005. A
        // rename leaves a file's modification time alone, so the age runs from when the picture
        // was written, not from when it was archived.
        const bool known = ::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        dated.append({ name,
                       known ? qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec
                             : std::numeric_limits<qint64>::min() });
    }
    // Oldest first; items with equal dates keep the order in which the folder listed them.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Item &a, const Item &b) { return a.modified < b.modified; });
    // With 12 items and a limit of 10, this removes indexes 0 and 1, the two oldest.
    for (qsizetype index = 0; index < dated.size() - limit; ++index) {
        removeItem(folder.get(), dated.at(index).name);
    }
}
