/*
 * Reads contact cards from the enabled address books of evolution-data-server. For each book,
 * read() first tries walk(), which steps a cursor in name order; a book without a cursor is
 * fetched whole, sorted by byName() and then cut to the limit. Both ways end in take(), which
 * turns contacts into cards through cardOf() and frees the list. One session supplies the
 * cancellable for the blocking calls, so a stop ends the reading with an empty result.
 */
#include "platform/contacts/EbookContactsSource.h"

#include "model/common/DomainError.h"
#include "model/common/UserLocale.h"
#include "platform/EdsSession.h"
#include "platform/GObjectRef.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>
#include <fcntl.h>
#include <libebook/libebook.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies the text, so the result outlives the contact it came from; null gives an empty string.
QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// The first value of a vCard attribute (TEL, EMAIL), whatever its type.
QString firstValue(EContact *contact, const char *name)
{
    EVCardAttribute *attribute = e_vcard_get_attribute(E_VCARD(contact), name);
    if (!attribute) {
        return {};
    }
    // The attribute still belongs to the contact, but its value is a new string that must be freed
    // with g_free.
    const std::unique_ptr<char, void (*)(gpointer)> value(e_vcard_attribute_get_value(attribute), &g_free);
    return text(value.get()).trimmed();
}

// The address books' own folder: the service keeps a photo that came inline with a card as a
// file there and hands out its address instead.
QString addressBookFolder()
{
    // The canonical path is empty when the folder does not exist, and keptPhoto() then refuses
    // every file.
    const QString folder
        = QFileInfo(text(e_get_user_data_dir()) + QStringLiteral("/addressbook")).canonicalFilePath();
    // The closing slash keeps the prefix test to whole folder names: a sibling such as
    // "addressbook-old" does not match "addressbook/".
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

// The bytes of a photo file the service keeps for an inline photo: a regular file inside the
// address books' own folder, read without following a link and at most photoLimit bytes. Any
// other address (another file, a web address) is never opened.
std::optional<QByteArray> keptPhoto(const char *uri, const QString &folder)
{
    const QUrl url(text(uri));
    if (folder.isEmpty() || !url.isLocalFile()) {
        return std::nullopt;
    }
    // Links and ".." are resolved before the prefix test, so it compares where the file really
    // lies.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(folder)) {
        return std::nullopt;
    }
    // O_NOFOLLOW refuses a link put in the file's place since the path was resolved, and
    // O_NONBLOCK keeps a FIFO from holding up the open.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    QFile file;
    struct stat info
    { };
    std::optional<QByteArray> bytes;
    // The checks are made on the open descriptor, so they hold for the very file that is read. An
    // empty file or one past the limit gives no photo.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
        && info.st_size <= EbookContactsSource::photoLimit && file.open(fd, QIODevice::ReadOnly)) {
        // Bounded again, as the file may have grown since its size was taken.
        bytes = file.read(EbookContactsSource::photoLimit);
    }
    // A QFile opened on a descriptor does not close it by default, so the descriptor is closed
    // separately, also when the QFile was never opened.
    file.close();
    ::close(fd);
    return bytes;
}

std::optional<QByteArray> photoOf(EContact *contact, const QString &folder)
{
    auto *photo = static_cast<EContactPhoto *>(e_contact_get(contact, E_CONTACT_PHOTO));
    if (!photo) {
        return std::nullopt;
    }
    // The inlined data and the address both belong to the photo, so the bytes are copied out
    // before it is freed. Inline data past photoLimit is left out whole, never cut short.
    std::optional<QByteArray> bytes;
    if (photo->type == E_CONTACT_PHOTO_TYPE_INLINED) {
        gsize length = 0;
        const guchar *data = e_contact_photo_get_inlined(photo, &length);
        if (data && length > 0 && length <= gsize(EbookContactsSource::photoLimit)) {
            bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
        }
    } else if (const char *uri = e_contact_photo_get_uri(photo)) {
        bytes = keptPhoto(uri, folder);
    }
    e_contact_photo_free(photo);
    return bytes;
}

ContactCard cardOf(EContact *contact, const QString &photoFolder)
{
    ContactCard card;
    card.id = text(static_cast<const char *>(e_contact_get_const(contact, E_CONTACT_UID)));
    card.name = text(static_cast<const char *>(e_contact_get_const(contact, E_CONTACT_FULL_NAME))).trimmed();
    card.phone = firstValue(contact, EVC_TEL);
    card.email = firstValue(contact, EVC_EMAIL);
    card.photo = photoOf(contact, photoFolder);
    return card;
}

} // namespace

QString EbookContactsSource::unreachableSentence()
{
    return QStringLiteral(
        "The address book couldn't be reached. Open Evolution or GNOME Contacts, then connect again.");
}

namespace {

Q_LOGGING_CATEGORY(lcContacts, "halvorn.platform.contacts")

// Appends the contacts of the list, at most up to `limit` cards in all, and frees the list.
void take(GSList *contacts, QList<ContactCard> &cards, qsizetype limit, const QString &photoFolder)
{
    // Contacts past the limit get no card, but the whole list is still freed below.
    for (GSList *item = contacts; item && cards.size() < limit; item = item->next) {
        cards.append(cardOf(E_CONTACT(item->data), photoFolder));
    }
    g_slist_free_full(contacts, g_object_unref);
}

// Sorts a whole book's list by full name, as a cursor walks it, before its first cards are taken.
GSList *byName(GSList *contacts)
{
    // The sort finishes before this function returns, so handing it the address of a local
    // collator is enough. The list's head may change: callers must go on with the returned
    // pointer.
    QCollator collator(UserLocale::of(UserLocale::Category::collate));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return g_slist_sort_with_data(
        contacts,
        [](gconstpointer a, gconstpointer b, gpointer data) {
            const auto name = [](gconstpointer contact) {
                return text(static_cast<const char *>(
                    e_contact_get_const(E_CONTACT(const_cast<gpointer>(contact)), E_CONTACT_FULL_NAME)));
            };
            return gint(static_cast<QCollator *>(data)->compare(name(a), name(b)));
        },
        &collator);
}

// The book's first `limit` cards by full name, fetched a batch at a time; none when the book
// offers no cursor.
std::optional<QList<ContactCard>> walk(EBookClient *client, qsizetype limit, GCancellable *cancellable,
                                       const QString &photoFolder)
{
    const EContactField sortFields[] = { E_CONTACT_FULL_NAME };
    const EBookCursorSortType sortTypes[] = { E_BOOK_CURSOR_SORT_ASCENDING };
    EBookClientCursor *opened = nullptr;
    GError *error = nullptr;
    if (!e_book_client_get_cursor_sync(client, nullptr, sortFields, sortTypes, 1, &opened, cancellable,
                                       &error)) {
        qCInfo(lcContacts) << "An address book offers no cursor; it is read whole:"
                           << (error ? error->message : "no reason given");
        g_clear_error(&error);
        return std::nullopt;
    }
    // Holds the cursor for the rest of the function, whichever way the loop ends.
    const GObjectRef<EBookClientCursor> cursor(opened);
    QList<ContactCard> cards;
    while (cards.size() < limit) {
        // The last batch is cut to what is still missing: were the batch 100 and the limit 250,
        // the steps would ask for 100, 100 and 50.
        const int wanted = int(std::min<qsizetype>(EbookContactsSource::batch, limit - cards.size()));
        GSList *contacts = nullptr;
        // Each step moves the cursor as well as fetching, so the next one goes on from where this
        // one ended.
        const gint fetched = e_book_client_cursor_step_sync(
            cursor.get(), EBookCursorStepFlags(E_BOOK_CURSOR_STEP_MOVE | E_BOOK_CURSOR_STEP_FETCH),
            E_BOOK_CURSOR_ORIGIN_CURRENT, wanted, &contacts, cancellable, &error);
        // The cards fetched so far are kept and returned, so a book that fails part way still
        // counts as answered.
        if (fetched < 0) {
            qCInfo(lcContacts) << "An address book stopped answering part way:"
                               << (error ? error->message : "no reason given");
            g_clear_error(&error);
            g_slist_free_full(contacts, g_object_unref);
            break;
        }
        take(contacts, cards, limit, photoFolder);
        // Fewer than asked for means the book has come to its end.
        if (fetched < wanted) {
            break;
        }
    }
    return cards;
}

} // namespace

QList<ContactCard> EbookContactsSource::read(std::stop_token stop, qsizetype limit)
{
    EdsSession session(stop);
    const QList<GObjectRef<ESource>> books = session.enabledSources(E_SOURCE_EXTENSION_ADDRESS_BOOK);
    QList<ContactCard> cards;
    const QString photoFolder = addressBookFolder();
    bool answered = false;
    for (const GObjectRef<ESource> &book : books) {
        if (session.isCancelled()) {
            return {};
        }
        const GObjectRef<EBookClient> client(E_BOOK_CLIENT(e_book_client_connect_sync(
            book.get(), EdsSession::skipConnectWait, session.cancellable(), nullptr)));
        if (!client) {
            continue;
        }
        // The limit holds for each book by itself: two books with a limit of 50 can give up to 100
        // cards, in name order within a book but not across books.
        if (std::optional<QList<ContactCard>> walked
            = walk(client.get(), limit, session.cancellable(), photoFolder)) {
            answered = true;
            cards.append(std::move(*walked));
            continue;
        }
        GSList *contacts = nullptr;
        if (!e_book_client_get_contacts_sync(client.get(), "(contains \"x-evolution-any-field\" \"\")",
                                             &contacts, session.cancellable(), nullptr)) {
            continue;
        }
        // A book without contacts counts as an answer too, so an empty result is not taken for an
        // unreachable service.
        answered = true;
        QList<ContactCard> first;
        // Sorted before it is cut, or the limit would keep whichever contacts the book happened to
        // list first.
        take(byName(contacts), first, limit, photoFolder);
        cards.append(std::move(first));
    }
    // Comes before the test for answers, because a stop makes the calls fail and would otherwise
    // be reported as an unreachable address book. Cards already gathered are dropped.
    if (session.isCancelled()) {
        return {};
    }
    // Also reached when no address book is enabled. The sentence depends on whether the registry
    // service can be started at all.
    if (!answered) {
        throw DomainError(EdsSession::registryCanStart()
                              ? unreachableSentence()
                              : EdsSchema::missingSentence(QStringLiteral("The address book")));
    }
    return cards;
}
