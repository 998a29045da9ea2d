#include "platform/contacts/EbookContactsSource.h"

#include "model/common/DomainError.h"
#include "platform/EdsSession.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <fcntl.h>
#include <libebook/libebook.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    const std::unique_ptr<char, void (*)(gpointer)> value(e_vcard_attribute_get_value(attribute), &g_free);
    return text(value.get()).trimmed();
}

// The address books' own folder: the service keeps a photo that came inline with a card as a
// file there and hands out its address instead.
QString addressBookFolder()
{
    const QString folder
        = QFileInfo(text(e_get_user_data_dir()) + QStringLiteral("/addressbook")).canonicalFilePath();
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
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(folder)) {
        return std::nullopt;
    }
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    QFile file;
    struct stat info
    { };
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
        && info.st_size <= EbookContactsSource::photoLimit && file.open(fd, QIODevice::ReadOnly)) {
        bytes = file.read(EbookContactsSource::photoLimit);
    }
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

QList<ContactCard> EbookContactsSource::read(std::stop_token stop)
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
        GSList *contacts = nullptr;
        if (!e_book_client_get_contacts_sync(client.get(), "(contains \"x-evolution-any-field\" \"\")",
                                             &contacts, session.cancellable(), nullptr)) {
            continue;
        }
        answered = true;
        for (GSList *item = contacts; item; item = item->next) {
            cards.append(cardOf(E_CONTACT(item->data), photoFolder));
        }
        g_slist_free_full(contacts, g_object_unref);
    }
    if (session.isCancelled()) {
        return {};
    }
    if (!answered) {
        throw DomainError(unreachableSentence());
    }
    return cards;
}
