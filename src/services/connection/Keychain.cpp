#include "services/connection/Keychain.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/CredentialStore.h"
#include "services/ServicesLog.h"
#include "services/connection/KeyringThread.h"

#include <QStringDecoder>
#include <QUrl>
#include <qcoro/qcorofuture.h>

namespace {

// The user can act on what is missing; the store's number only helps the log.
const QString keyringHint = QStringLiteral(
    "Start or unlock your desktop's keyring (the Secret Service, such as GNOME Keyring or KWallet), then "
    "try again.");

DomainError unavailable()
{
    return DomainError::invalid(QStringLiteral("Keyring access unavailable. ") + keyringHint);
}

DomainError accessUnavailable(const CredentialStoreError &error)
{
    qCWarning(lcConnection) << "The keyring refused access, status" << error.status();
    return unavailable();
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only the hyphenated 8-4-4-4-12 form counts: QUuid would also take braces.
bool isUuidText(QStringView text)
{
    if (text.size() != 36) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i])) {
            return false;
        }
    }
    return true;
}

// The operations themselves, on the keyring thread: they use nothing but the store and their
// own copies.

std::optional<QString> readNow(CredentialStore &store, const QString &service, const QString &account)
{
    std::optional<QByteArray> data;
    try {
        data = store.read(service, account);
    } catch (const CredentialStoreError &error) {
        throw accessUnavailable(error);
    }
    if (!data) {
        return std::nullopt;
    }
    // The credential is returned byte for byte: a leading byte-order mark stays part of it, and
    // a truncated sequence at the end is as invalid as one in the middle.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(*data);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

void saveNow(CredentialStore &store, const QString &service, const QString &text, const QString &account)
{
    if (text.isEmpty()) {
        // Clearing a credential that is already gone is no failure.
        try {
            store.remove(service, account);
        } catch (const CredentialStoreError &error) {
            qCWarning(lcConnection) << "A cleared credential could not be removed, status" << error.status();
        }
        return;
    }
    try {
        store.write(service, account, text.toUtf8());
    } catch (const CredentialStoreError &error) {
        qCWarning(lcConnection) << "The keyring refused a credential, status" << error.status();
        throw DomainError::invalid(QStringLiteral("The keyring could not save the credential. ")
                                   + keyringHint);
    }
}

QStringList accountsNow(CredentialStore &store, const QString &service)
{
    try {
        return store.accounts(service);
    } catch (const CredentialStoreError &error) {
        throw accessUnavailable(error);
    }
}

} // namespace

Keychain::Keychain(CredentialStore &store, QString service)
    : m_store(store)
    , m_service(std::move(service))
    , m_thread(std::make_unique<KeyringThread>())
{
}

Keychain::~Keychain() = default;

QString Keychain::account(const DockWidget &widget)
{
    const QUrl endpoint(widget.options.value(WidgetOption::endpoint), QUrl::StrictMode);
    const QString host = endpoint.isValid() ? endpoint.host() : QString();
    return widget.id.toString(QUuid::WithoutBraces).toUpper() + u':' + host;
}

std::optional<QUuid> Keychain::widgetIdentity(const QString &account)
{
    const qsizetype colon = account.indexOf(u':');
    const QStringView head = colon < 0 ? QStringView(account) : QStringView(account).first(colon);
    if (!isUuidText(head)) {
        return std::nullopt;
    }
    return QUuid::fromString(head);
}

QCoro::Task<std::optional<QString>> Keychain::read(QString account) const
{
    QFuture<std::optional<QString>> reading = m_thread->run<std::optional<QString>>(
        [store = &m_store, service = m_service, account] { return readNow(*store, service, account); });
    co_return co_await reading;
}

QCoro::Task<> Keychain::save(QString text, QString account)
{
    QFuture<void> saving = m_thread->run<void>(
        [store = &m_store, service = m_service, text, account] { saveNow(*store, service, text, account); });
    co_await saving;
}

QCoro::Task<bool> Keychain::replace(QString account, QString expected, QString text)
{
    // One job: nothing the keychain does comes between the comparison and the write.
    QFuture<bool> replacing
        = m_thread->run<bool>([store = &m_store, service = m_service, account, expected, text] {
              if (readNow(*store, service, account) != expected) {
                  return false;
              }
              saveNow(*store, service, text, account);
              return true;
          });
    co_return co_await replacing;
}

QCoro::Task<QStringList> Keychain::accounts() const
{
    QFuture<QStringList> listing = m_thread->run<QStringList>(
        [store = &m_store, service = m_service] { return accountsNow(*store, service); });
    co_return co_await listing;
}

QCoro::Task<int> Keychain::removeOrphans(QSet<QUuid> keeping)
{
    QFuture<int> removing = m_thread->run<int>([store = &m_store, service = m_service, keeping] {
        // Asking a keyring that does not run would start it: unasked, it is as unreachable as one
        // whose listing fails.
        if (!store->running()) {
            throw unavailable();
        }
        int removed = 0;
        for (const QString &name : accountsNow(*store, service)) {
            const std::optional<QUuid> widget = widgetIdentity(name);
            if (!widget || keeping.contains(*widget)) {
                continue;
            }
            // One item that cannot be deleted must not keep the others.
            try {
                if (store->remove(service, name)) {
                    ++removed;
                }
            } catch (const CredentialStoreError &error) {
                qCWarning(lcConnection)
                    << "An orphaned credential could not be removed, status" << error.status();
            }
        }
        return removed;
    });
    co_return co_await removing;
}

QCoro::Task<> Keychain::deleteAll(QUuid widget)
{
    QFuture<void> deleting = m_thread->run<void>([store = &m_store, service = m_service, widget] {
        // A listing that fails, with no keyring on the desktop too, fails the call: the widget's
        // items stay, and whoever removed it is told.
        for (const QString &name : accountsNow(*store, service)) {
            if (widgetIdentity(name) != widget) {
                continue;
            }
            try {
                store->remove(service, name);
            } catch (const CredentialStoreError &error) {
                qCWarning(lcConnection)
                    << "A removed widget's credential could not be deleted, status" << error.status();
            }
        }
    });
    co_await deleting;
}
