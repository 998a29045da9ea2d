/*
 * Keeps copied texts, files and pictures as a list in memory, mirrored on disk by a JSON index and
 * PNG files. An operation that changes the list first calls load(), then edits m_items under
 * m_lock and calls saveChange(), which publishes a copy for readers and writes the index. Once the
 * lock is released, announce() emits changed() and throws any write failure. Locks are taken in
 * the order m_reading, m_lock, m_shownLock. Except in clear(), a picture is written before the
 * index names it and deleted only after an index without it was saved.
 */
#include "services/clipboard/ClipboardStore.h"

#include "model/common/AtomicFile.h"
#include "model/common/BackgroundPool.h"
#include "model/common/BoundedFile.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"
#include "model/common/SavingFailure.h"
#include "services/ServicesLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <exception>

namespace {

QString repairMessage()
{
    return QStringLiteral(
        "Your clipboard history needs repair before it can change. Nothing has been deleted.");
}

// Dates in the index: ISO 8601 internet date-time in UTC, whole seconds, zone "Z".
QString dateText(const QDateTime &date)
{
    // Converted to UTC first, since the Z is simply appended: 14:05:09.700 at +02:00 becomes
    // 12:05:09Z, with the fraction cut off.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

// Accepts only the form dateText() writes. The pattern comes first because Qt::ISODate alone also
// takes dates without a zone or with an offset. The validity check is still needed:
// 2024-02-30T10:00:00Z fits the pattern but is no date, so it throws.
QDateTime parseDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    const QDateTime date
        = form.match(text).hasMatch() ? QDateTime::fromString(text, Qt::ISODate) : QDateTime();
    if (!date.isValid()) {
        throw DecodingError(
            QStringLiteral("The date %1 is not an internet date-time.").arg(DisplayText::quoted(text)));
    }
    return date.toUTC();
}

// Now in whole seconds, as the index keeps it, so an entry equals itself after a restart.
QDateTime wholeSecondNow()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
}

// Turns the bytes of an index into entries, in the order of the file. One unknown kind or
// malformed date refuses the whole index instead of skipping that entry; otherwise the next save
// would write the list back without it.
QList<ClipboardEntry> decodeIndex(const QByteArray &bytes)
{
    const QJsonObject index = JsonReader::parseObject(bytes);
    const QJsonArray list = JsonReader::array(JsonReader::required(index, QStringLiteral("entries")),
                                              QStringLiteral("entries"));
    const qint64 version = JsonReader::integer(JsonReader::required(index, QStringLiteral("version")),
                                               QStringLiteral("version"));
    // Must match the version encodeIndex() writes. An index of another version counts as
    // unreadable, so it is kept and not overwritten.
    if (version != 1) {
        throw DecodingError(QStringLiteral("The index has version %1.").arg(version));
    }
    QList<ClipboardEntry> entries;
    entries.reserve(list.size());
    for (const QJsonValue &element : list) {
        const QJsonObject object = JsonReader::object(element, QStringLiteral("entries"));
        const auto text = [&object](const QString &key) {
            return JsonReader::string(JsonReader::required(object, key), key);
        };
        ClipboardEntry entry;
        entry.added = parseDate(text(QStringLiteral("added")));
        entry.favourite = JsonReader::boolean(JsonReader::required(object, QStringLiteral("favourite")),
                                              QStringLiteral("favourite"));
        entry.id = JsonReader::uuid(JsonReader::required(object, QStringLiteral("id")), QStringLiteral("id"));
        entry.imageFile = text(QStringLiteral("imageFile"));
        const QString kind = text(QStringLiteral("kind"));
        const std::optional<ClipboardEntry::Kind> known = clipboardKindFromString(kind);
        if (!known) {
            throw DecodingError(QStringLiteral("The kind %1 is unknown.").arg(DisplayText::quoted(kind)));
        }
        entry.kind = *known;
        entry.value = text(QStringLiteral("value"));
        entries.append(entry);
    }
    return entries;
}

// The counterpart of decodeIndex(): each key written here is required there, so a key renamed or
// dropped on one side alone makes the next start refuse the index.
QByteArray encodeIndex(const QList<ClipboardEntry> &entries)
{
    JsonWriter::Stream stream;
    const auto writeEntry = [&stream](const ClipboardEntry &entry) {
        JsonWriter::Members members {
            { u"added", [&] { stream.string(dateText(entry.added)); } },
            { u"favourite", [&] { stream.boolean(entry.favourite); } },
            { u"id", [&] { stream.string(JsonReader::uuidText(entry.id)); } },
            { u"imageFile", [&] { stream.string(entry.imageFile); } },
            { u"kind", [&] { stream.string(toString(entry.kind)); } },
            { u"value", [&] { stream.string(entry.value); } },
        };
        stream.object(members);
    };
    JsonWriter::Members index {
        { u"entries", [&] { stream.array(entries, writeEntry); } },
        { u"version", [&] { stream.integer(1); } },
    };
    stream.object(index);
    QByteArray bytes = stream.take();
    bytes += '\n';
    return bytes;
}

// The entries of the index, none when there is no index, or DecodingError saying why it cannot
// be used: a FIFO, a device or a file past the limit is refused as opened, never read.
std::optional<QList<ClipboardEntry>> readIndex(const QString &path)
{
    BoundedFile::Result file = BoundedFile::read(path, ClipboardStore::maximumIndexBytes);
    // A symbolic link whose target is gone is also reported as missing. It must not pass for an
    // empty history, or the next save would write over the place where the user keeps the index,
    // so it goes on to the refusal below.
    if (file.refusal == BoundedFile::Refusal::missing && !QFileInfo(path).isSymLink()) {
        return std::nullopt;
    }
    if (!file) {
        throw DecodingError(BoundedFile::reason(file, QStringLiteral("the index")));
    }
    return decodeIndex(file.bytes);
}

// Creates the history's folder, readable by the user alone, and the data folder above it.
void makeFolder(const QString &root, const QString &folder)
{
    // Two calls, so that the 0700 mode is asked for the history's folder alone and not for the
    // data folder, which the history does not own by itself.
    AtomicFile::makeFolders(root);
    AtomicFile::makeFolders(folder, 0700);
}

// Runs file work of the history, turning the system's failure into a sentence about `subject`.
template<typename Work>
void saving(const QString &subject, const QString &folder, Work work)
{
    // Only PosixError is translated; other exceptions pass through unchanged. saveChange() and
    // saveUnsaved() catch DomainError alone, so file work done outside this wrapper would escape
    // them with the system's own error.
    try {
        work();
    } catch (const PosixError &failure) {
        qCWarning(lcClipboard) << "The clipboard history could not be written:" << failure.what();
        throw DomainError(SavingFailure::sentence(subject, folder, failure.code()));
    }
}

} // namespace

ClipboardStore::ClipboardStore(QString dataFolder, QObject *parent)
    : QObject(parent)
    , m_root(std::move(dataFolder))
{
}

ClipboardStore::~ClipboardStore()
{
    // The background task uses this object through its captured pointer, so the members must
    // outlive it. When no reading was started the future is empty and the wait returns at once.
    m_background.waitForFinished();
}

QString ClipboardStore::folder() const
{
    return m_root + u'/' + QLatin1String(folderName);
}

QString ClipboardStore::indexPath() const
{
    return folder() + u'/' + QLatin1String(indexFileName);
}

QList<ClipboardEntry> ClipboardStore::items() const
{
    const std::lock_guard lock(m_shownLock);
    return m_shown;
}

bool ClipboardStore::isLoaded() const
{
    const std::lock_guard lock(m_shownLock);
    return m_shownLoaded;
}

// Besides the copy for readers, this recomputes m_settled, which lets readOnce() return without
// taking a lock. It must therefore run after each change to m_items, m_loaded, m_readable or
// m_unsaidFailure.
void ClipboardStore::publish()
{
    {
        const std::lock_guard lock(m_shownLock);
        m_shown = m_items;
        m_shownLoaded = m_loaded;
    }
    m_settled = m_loaded && m_readable && !m_unsaidFailure;
}

void ClipboardStore::requireReadable() const
{
    // m_readable starts out true, so this check means something only once load() has run.
    if (!m_readable) {
        throw DomainError(repairMessage());
    }
}

void ClipboardStore::load()
{
    if (const std::optional<QString> failure = readOnce(false)) {
        throw DomainError(*failure);
    }
}

std::optional<QString> ClipboardStore::readOnce(bool keepFailure)
{
    // The quick way out for a history that was read well: no lock is taken, so an operation does
    // not wait here for another thread's file work.
    if (m_settled) {
        return std::nullopt;
    }
    // Taken before m_lock and held across the reading, so a second caller waits here and then
    // finds m_loaded set. A thread that already holds m_lock must not come here before the history
    // is settled: it could wait for m_reading while the reader waits for m_lock.
    const std::lock_guard reading(m_reading);
    {
        const std::lock_guard lock(m_lock);
        if (m_loaded) {
            // A background reading that finds the work done leaves m_unsaidFailure alone, so that
            // the sentence still reaches a caller of load().
            if (keepFailure) {
                return std::nullopt;
            }
            if (m_unsaidFailure) {
                // The exchange empties the field, so one load() throws where the index was kept
                // and the later ones fall through to the repair sentence.
                const std::optional<QString> unsaid = std::exchange(m_unsaidFailure, std::nullopt);
                publish();
                return unsaid;
            }
            return m_readable ? std::nullopt : std::optional(repairMessage());
        }
    }
    // Read and decoded without the store's lock: items() and isLoaded() answer meanwhile.
    const QString path = indexPath();
    std::optional<QList<ClipboardEntry>> entries;
    bool readable = true;
    // Whatever goes wrong in opening or decoding ends as one state, unreadable. The detail goes to
    // the log, and the user is told only where the file is.
    try {
        entries = readIndex(path);
    } catch (const std::exception &failure) {
        qCWarning(lcClipboard) << "The clipboard history could not be read:" << failure.what();
        readable = false;
    }
    const std::lock_guard lock(m_lock);
    // A failed read is never tried again in this process.
    m_loaded = true;
    if (readable) {
        // No index at all is a normal first start and gives an empty history that may be written.
        m_items = entries.value_or(QList<ClipboardEntry>());
        publish();
        return std::nullopt;
    }
    // Nothing sets this back to true, and save() checks it first, which is what keeps the damaged
    // index from being overwritten.
    m_readable = false;
    const QString sentence = QStringLiteral("Your clipboard history couldn't be read. It has been kept at ")
        + DisplayText::isolated(QFileInfo(path).absoluteFilePath()) + u'.';
    if (keepFailure) {
        m_unsaidFailure = sentence;
    }
    publish();
    return keepFailure ? std::nullopt : std::optional(sentence);
}

void ClipboardStore::loadInBackground()
{
    const std::lock_guard lock(m_lock);
    // m_loaded alone would not do: it stays false while the worker reads, and a second call in
    // that time would queue another reading and emit changed() twice.
    if (m_loaded || m_backgroundStarted) {
        return;
    }
    m_backgroundStarted = true;
    // The result can be ignored because readOnce(true) returns no sentence on any path. It has
    // released its locks by the time changed() is emitted, which happens after a failed reading
    // too, so that views stop waiting.
    m_background = BackgroundPool::run([this] {
        readOnce(true);
        Q_EMIT changed();
    });
}

void ClipboardStore::save()
{
    // Comes before publishing and writing, so an unreadable index is neither replaced nor hidden
    // behind a new list.
    requireReadable();
    publish();
    // Until the write succeeds, what is shown is not on disk.
    m_unsaved = true;
    saving(QStringLiteral("Your clipboard history"), folder(), [this] {
        // Made again at every save, since clear() removes the folder just before it saves.
        makeFolder(m_root, folder());
        AtomicFile::write(indexPath(), encodeIndex(m_items));
    });
    // Reached only when the write did not throw; after a failure m_unsaved stays true for
    // saveUnsaved().
    m_unsaved = false;
}

void ClipboardStore::saveUnsaved()
{
    const std::lock_guard lock(m_lock);
    if (!m_unsaved) {
        return;
    }
    try {
        save();
    } catch (const DomainError &failure) {
        qCWarning(lcClipboard) << "The clipboard history is still unsaved:" << failure.message();
    }
}

// Catches the failure instead of letting it fly, because the caller still has to release the lock
// and emit changed() before the exception goes on.
std::exception_ptr ClipboardStore::saveChange()
{
    try {
        save();
    } catch (const DomainError &) {
        return std::current_exception();
    }
    return nullptr;
}

void ClipboardStore::announce(const std::exception_ptr &unsaved)
{
    Q_EMIT changed();
    if (unsaved) {
        std::rethrow_exception(unsaved);
    }
}

// Reads only the constant root and the disk, no entries, so record() can call it with or without
// m_lock. The name must come from pictureName() of the same bytes, or the test for an existing
// file would keep the wrong picture.
void ClipboardStore::writePicture(const QString &name, const QByteArray &png) const
{
    const QString path = folder() + u'/' + name;
    // Without its file a picture is not kept at all, unlike a text the index cannot hold yet.
    saving(QStringLiteral("The picture you copied"), folder(), [&] {
        makeFolder(m_root, folder());
        // The same name holds the same bytes: a repeated picture is not written again.
        if (!QFileInfo::exists(path)) {
            AtomicFile::write(path, png);
        }
    });
}

// Works in two stages: a picture is written without the lock, then the list is searched and
// changed under it. A text skips the first stage. When the index cannot be written the entry is
// shown all the same, but the caller gets the exception and not the entry.
std::optional<ClipboardEntry> ClipboardStore::record(const ClipboardCapture &capture)
{
    load();
    // A picture over the limit is not written here; it is turned away under the lock below. One of
    // exactly 10,485,760 bytes is still accepted.
    const bool picture = capture.imageData && capture.imageData->size() <= maximumImageBytes;
    const QString pictureFile = picture ? pictureName(*capture.imageData) : QString();
    if (picture) {
        {
            const std::lock_guard lock(m_lock);
            requireReadable();
        }
        // Written before the lock is taken, so that nothing that reads the history waits for the
        // disk while a large picture is written.
        writePicture(pictureFile, *capture.imageData);
    }
    ClipboardEntry recorded;
    std::exception_ptr unsaved;
    {
        const std::lock_guard lock(m_lock);
        requireReadable();
        ClipboardEntry candidate;
        candidate.id = QUuid::createUuid();
        candidate.kind = capture.kind;
        candidate.value = capture.value;
        candidate.added = wholeSecondNow();
        if (!capture.imageData) {
            // Measured in UTF-8 bytes, not characters: 40,000 euro signs take 120,000 bytes and
            // are refused, while 100,000 ASCII letters just fit. The return leaves the list
            // untouched, so nothing is saved or announced.
            if (capture.value.isEmpty() || capture.value.toUtf8().size() > maximumValueBytes) {
                return std::nullopt;
            }
        } else {
            if (capture.imageData->size() > maximumImageBytes) {
                return std::nullopt;
            }
            candidate.imageFile = pictureFile;
            // Written again only when the history was cleared since.
            writePicture(pictureFile, *capture.imageData);
        }

        // Texts that differ only in Unicode normalization are the same copy.
        const QString normalized = candidate.imageFile.isEmpty()
            ? candidate.value.normalized(QString::NormalizationForm_C)
            : QString();
        // Kinds must agree before contents are compared, and pictures are compared by file name,
        // which stands for their digest. A text matches exactly or in its composed form: an e
        // followed by a combining acute accent equals the single character é.
        const auto repeat = std::find_if(m_items.begin(), m_items.end(), [&](const ClipboardEntry &entry) {
            if (entry.kind != candidate.kind) {
                return false;
            }
            if (!candidate.imageFile.isEmpty()) {
                return entry.imageFile == candidate.imageFile;
            }
            return entry.value == candidate.value
                || entry.value.normalized(QString::NormalizationForm_C) == normalized;
        });
        QStringList unused;
        if (repeat != m_items.end()) {
            // Copied before the erase, which invalidates the iterator. The old entry's id,
            // favourite mark and spelling survive and only the date is new. The number of entries
            // does not change, so evict() is not needed.
            recorded = *repeat;
            recorded.added = candidate.added;
            m_items.erase(repeat);
            m_items.prepend(recorded);
        } else {
            recorded = candidate;
            m_items.prepend(recorded);
            unused = evict();
        }
        unsaved = saveChange();
        // If the index was not saved, the one on disk may still name these pictures, so they have
        // to stay.
        if (!unsaved) {
            deletePictures(unused);
        }
    }
    announce(unsaved);
    return recorded;
}

void ClipboardStore::toggleFavourite(const QUuid &id)
{
    load();
    std::exception_ptr unsaved;
    {
        const std::lock_guard lock(m_lock);
        const auto entry
            = std::find_if(m_items.begin(), m_items.end(),
                           [&id](const ClipboardEntry &candidate) { return candidate.id == id; });
        if (entry == m_items.end()) {
            return;
        }
        // The search through the non-const begin() detached m_items from the list shared with
        // m_shown, so readers see the old mark until saveChange() publishes the new one. A mark
        // taken away trims nothing here; the entry counts towards the limits at the next evict().
        entry->favourite = !entry->favourite;
        unsaved = saveChange();
    }
    announce(unsaved);
}

void ClipboardStore::remove(const QUuid &id)
{
    load();
    std::exception_ptr unsaved;
    {
        const std::lock_guard lock(m_lock);
        const auto entry
            = std::find_if(m_items.begin(), m_items.end(),
                           [&id](const ClipboardEntry &candidate) { return candidate.id == id; });
        if (entry == m_items.end()) {
            return;
        }
        // Copied because erasing the entry ends the life of its string.
        const QString file = entry->imageFile;
        m_items.erase(entry);
        // Looked up after the erase, so the removed entry does not count itself. Texts all have an
        // empty file name and may match each other here, which is why the deletion also tests for
        // an empty name.
        const bool shared
            = std::any_of(m_items.cbegin(), m_items.cend(),
                          [&file](const ClipboardEntry &other) { return other.imageFile == file; });
        unsaved = saveChange();
        if (!unsaved && !file.isEmpty() && !shared) {
            deletePictures({ file });
        }
    }
    announce(unsaved);
}

void ClipboardStore::clear()
{
    load();
    std::exception_ptr unsaved;
    {
        const std::lock_guard lock(m_lock);
        m_items.clear();
        // load() has already thrown for an unreadable index, so that file is not deleted here. The
        // save that follows creates the folder again with an index of no entries.
        QDir(folder()).removeRecursively();
        unsaved = saveChange();
    }
    announce(unsaved);
}

// Texts are compared exactly here, without the normalization record() applies. Given a, b and c
// with b already in the history, c goes first and then a, so the list starts a, c.
void ClipboardStore::migrate(const QStringList &texts)
{
    load();
    std::exception_ptr unsaved;
    {
        const std::lock_guard lock(m_lock);
        if (!m_readable || texts.isEmpty()) {
            return;
        }
        // Taken before the walk, so a text listed twice is migrated twice.
        QSet<QString> existing;
        for (const ClipboardEntry &entry : std::as_const(m_items)) {
            existing.insert(entry.value);
        }
        const QDateTime now = wholeSecondNow();
        // Walked backwards with each entry going first, so the texts end up in their given order.
        for (auto text = texts.crbegin(); text != texts.crend(); ++text) {
            if (text->isEmpty() || existing.contains(*text)) {
                continue;
            }
            ClipboardEntry entry;
            entry.id = QUuid::createUuid();
            entry.kind = ClipboardCapture::classify(*text);
            entry.value = *text;
            entry.added = now;
            m_items.prepend(entry);
        }
        // Run once after the walk, when the new texts are at the front, so older entries go first:
        // 60 new texts before 150 old ones, none a favourite, lose the last 10 of the old.
        const QStringList unused = evict();
        unsaved = saveChange();
        if (!unsaved) {
            deletePictures(unused);
        }
    }
    announce(unsaved);
}

// Relies on m_items being newest first: the walk keeps entries until a limit is used up and
// preserves their order.
QStringList ClipboardStore::evict()
{
    int pictures = 0;
    int others = 0;
    QList<ClipboardEntry> kept;
    QList<ClipboardEntry> dropped;
    kept.reserve(m_items.size());
    for (const ClipboardEntry &entry : std::as_const(m_items)) {
        // The test for a favourite ends the expression early, so favourites do not use up a place.
        // The counter rises before it is compared: the 40th ordinary picture gives 40 and stays,
        // the 41st gives 41 and goes.
        const bool keep = entry.favourite
            || (entry.kind == ClipboardEntry::Kind::image ? ++pictures <= pictureLimit
                                                          : ++others <= otherLimit);
        (keep ? kept : dropped).append(entry);
    }
    m_items = std::move(kept);

    // A dropped entry's picture may still be named by a kept one, so the names in use are gathered
    // before any file is called unused.
    QSet<QString> shown;
    for (const ClipboardEntry &entry : std::as_const(m_items)) {
        if (!entry.imageFile.isEmpty()) {
            shown.insert(entry.imageFile);
        }
    }
    QStringList unused;
    for (const ClipboardEntry &entry : std::as_const(dropped)) {
        if (!entry.imageFile.isEmpty() && !shown.contains(entry.imageFile)
            && !unused.contains(entry.imageFile)) {
            unused.append(entry.imageFile);
        }
    }
    return unused;
}

void ClipboardStore::deletePictures(const QStringList &names) const
{
    for (const QString &name : names) {
        // decodeIndex() takes imageFile as any string, so the name is checked before it becomes a
        // path; one containing a slash, for example, cannot pass.
        if (isPictureName(name)) {
            QFile::remove(folder() + u'/' + name);
        }
    }
}

std::optional<QString> ClipboardStore::imageURL(const ClipboardEntry &entry) const
{
    // An entry without a picture has an empty name and ends here. The result is a plain file path
    // without a scheme.
    if (!isPictureName(entry.imageFile)) {
        return std::nullopt;
    }
    return folder() + u'/' + entry.imageFile;
}

int ClipboardStore::removeLeftovers(const QString &dataFolder, const QDateTime &before)
{
    // The filter admits the index and the pictures, the two sorts of file the history writes. It
    // needs no store, so it touches neither the list nor the locks.
    return AtomicFile::removeLeftovers(
        dataFolder + u'/' + QLatin1String(folderName),
        [](QStringView name) { return name == QLatin1String(indexFileName) || isPictureName(name.toString()); },
        before);
}

bool ClipboardStore::isPictureName(const QString &name)
{
    // SHA-256 gives 32 bytes, two digits each, and with the extension a name has 68 characters.
    // The length is tested first, so the scan of 64 characters stays inside the string. Capitals
    // are refused because toHex() writes lower case.
    constexpr qsizetype digits = 64;
    if (name.size() != digits + 4 || !name.endsWith(QLatin1String(".png"))) {
        return false;
    }
    return std::all_of(name.cbegin(), name.cbegin() + digits,
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

QString ClipboardStore::pictureName(const QByteArray &png)
{
    // The digest covers the encoded bytes, not the pixels, so the same image encoded in two ways
    // gets two names and two entries.
    return QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex())
        + QStringLiteral(".png");
}

QString ClipboardStore::headline()
{
    {
        const std::lock_guard lock(m_shownLock);
        if (m_shownLoaded) {
            // An unreadable history holds no entries: its panel tells what to do about it.
            return headline(m_shown);
        }
    }
    // Called after m_shownLock is released: this takes m_lock, and publish() takes m_shownLock
    // while m_lock is held, so nesting them the other way round could deadlock.
    loadInBackground();
    return QStringLiteral("Clipboard");
}

QString ClipboardStore::headline(const QList<ClipboardEntry> &entries)
{
    if (entries.isEmpty()) {
        return QStringLiteral("Clipboard is empty");
    }
    const ClipboardEntry &newest = entries.first();
    switch (newest.kind) {
    case ClipboardEntry::Kind::file: {
        // cleanPath() drops a trailing slash, so /home/docs/ gives docs and not an empty name. The
        // root folder / still has no last part, and then the whole value is shown.
        const QString name = QDir::cleanPath(newest.value).section(QLatin1Char('/'), -1);
        return name.isEmpty() ? newest.value : name;
    }
    case ClipboardEntry::Kind::image:
        return QStringLiteral("Image");
    case ClipboardEntry::Kind::text:
    case ClipboardEntry::Kind::link:
    case ClipboardEntry::Kind::color:
        break;
    }
    QString line = newest.value;
    // Works on a copy, since replace() changes the string in place and the entry must keep its
    // text.
    return line.replace(QLatin1Char('\n'), QLatin1Char(' '));
}
