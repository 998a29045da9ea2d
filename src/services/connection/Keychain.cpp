#include "services/connection/Keychain.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/CredentialStore.h"
#include "services/ServicesLog.h"

#include <QStringDecoder>
#include <QUrl>

namespace {

// The user can act on what is missing; the store's number only helps the log.
const QString keyringHint = QStringLiteral(
    "Start or unlock your desktop's keyring (the Secret Service, such as GNOME Keyring or KWallet), then "
    "try again.");

DomainError accessUnavailable(const CredentialStoreError &error)
{
    qCWarning(lcConnection) << "The keyring refused access, status" << error.status();
    return DomainError::invalid(QStringLiteral("The keyring is not available. ") + keyringHint);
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

} // namespace

Keychain::Keychain(CredentialStore &store, QString service)
    : m_store(store)
    , m_service(std::move(service))
{
}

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

std::optional<QString> Keychain::read(const QString &account) const
{
    std::optional<QByteArray> data;
    try {
        data = m_store.read(m_service, account);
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

void Keychain::save(const QString &text, const QString &account)
{
    if (text.isEmpty()) {
        // Clearing a credential that is already gone is no failure.
        try {
            m_store.remove(m_service, account);
        } catch (const CredentialStoreError &error) {
            qCWarning(lcConnection) << "A cleared credential could not be removed, status" << error.status();
        }
        return;
    }
    try {
        m_store.write(m_service, account, text.toUtf8());
    } catch (const CredentialStoreError &error) {
        qCWarning(lcConnection) << "The keyring refused a credential, status" << error.status();
        throw DomainError::invalid(QStringLiteral("The keyring could not save the credential. ")
                                   + keyringHint);
    }
}

QStringList Keychain::accounts() const
{
    try {
        return m_store.accounts(m_service);
    } catch (const CredentialStoreError &error) {
        throw accessUnavailable(error);
    }
}

bool Keychain::running() const
{
    return m_store.running();
}

int Keychain::removeOrphans(const QSet<QUuid> &keeping)
{
    int removed = 0;
    for (const QString &name : accounts()) {
        const std::optional<QUuid> widget = widgetIdentity(name);
        if (!widget || keeping.contains(*widget)) {
            continue;
        }
        // One item that cannot be deleted must not keep the others.
        try {
            if (m_store.remove(m_service, name)) {
                ++removed;
            }
        } catch (const CredentialStoreError &error) {
            qCWarning(lcConnection) << "An orphaned credential could not be removed, status"
                                    << error.status();
        }
    }
    return removed;
}

void Keychain::deleteAll(const QUuid &widget)
{
    for (const QString &name : accounts()) {
        if (widgetIdentity(name) != widget) {
            continue;
        }
        try {
            m_store.remove(m_service, name);
        } catch (const CredentialStoreError &error) {
            qCWarning(lcConnection) << "A removed widget's credential could not be deleted, status"
                                    << error.status();
        }
    }
}
