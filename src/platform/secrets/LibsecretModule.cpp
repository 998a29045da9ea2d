#include "platform/secrets/LibsecretModule.h"

#include "platform/CredentialStore.h"

#include <libsecret/secret.h>
#include <memory>

namespace {

// GLib reports some failures with code 0 ("failed"); callers need a number that is not success.
constexpr int unknownStatus = -1;

// Items carry their schema's name; the program's items are filed under the same name as their
// service attribute. Earlier versions filed them under another one, which is still read, so that
// nothing saved then is lost; a write or a removal leaves no item under it behind.
constexpr const char *currentName = "com.brackenfold.Halvorn.secrets";
constexpr const char *earlierName = "com.brackenfold.Halvorn.Secret";

SecretSchema makeSchema(const char *name)
{
    // Zeroed first: the reserved members and the attribute list's terminator stay empty.
    SecretSchema schema {};
    schema.name = name;
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = { "service", SECRET_SCHEMA_ATTRIBUTE_STRING };
    schema.attributes[1] = { "account", SECRET_SCHEMA_ATTRIBUTE_STRING };
    return schema;
}

const SecretSchema &schema()
{
    static const SecretSchema halvorn = makeSchema(currentName);
    return halvorn;
}

const SecretSchema &earlierSchema()
{
    static const SecretSchema halvorn = makeSchema(earlierName);
    return halvorn;
}

struct GObjectRelease
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableRelease
{
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
struct SecretValueRelease
{
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
struct ItemListRelease
{
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};

using ServicePointer = std::unique_ptr<SecretService, GObjectRelease>;
using AttributesPointer = std::unique_ptr<GHashTable, HashTableRelease>;
using ValuePointer = std::unique_ptr<SecretValue, SecretValueRelease>;
using ItemListPointer = std::unique_ptr<GList, ItemListRelease>;

// Takes over the error; its message is not kept, as it may quote the request.
void throwIfFailed(GError *error)
{
    if (!error) {
        return;
    }
    const int code = error->code;
    g_error_free(error);
    throw CredentialStoreError(code != 0 ? code : unknownStatus);
}

// The Secret Service's own D-Bus API, never libsecret's password helpers: those switch to a
// local file inside sandboxes or when the environment asks for it.
ServicePointer connectService()
{
    GError *error = nullptr;
    ServicePointer service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    throwIfFailed(error);
    if (!service) {
        throw CredentialStoreError(unknownStatus);
    }
    return service;
}

AttributesPointer attributes(const QString &service, const QString *account)
{
    AttributesPointer table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strdup("service"), g_strdup(service.toUtf8().constData()));
    if (account) {
        g_hash_table_insert(table.get(), g_strdup("account"), g_strdup(account->toUtf8().constData()));
    }
    return table;
}

} // namespace

std::optional<QByteArray> LibsecretModule::read(const QString &service, const QString &account)
{
    const ServicePointer connection = connectService();
    const AttributesPointer query = attributes(service, &account);
    for (const SecretSchema *filed : { &schema(), &earlierSchema() }) {
        GError *error = nullptr;
        // A locked item is asked to be unlocked, and found all the same when the user refuses: an
        // item that stays locked fails the read, never reads as no item.
        const ItemListPointer items(secret_service_search_sync(
            connection.get(), filed, query.get(),
            static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
            &error));
        throwIfFailed(error);
        if (!items) {
            continue;
        }
        // The secret is loaded only when the item was unlocked; the item's own locked flag may
        // still be the one it had when it was first seen.
        const ValuePointer value(secret_item_get_secret(SECRET_ITEM(items->data)));
        if (!value) {
            throw CredentialStoreError(SECRET_ERROR_IS_LOCKED);
        }
        gsize length = 0;
        const gchar *data = secret_value_get(value.get(), &length);
        return QByteArray(data, qsizetype(length));
    }
    return std::nullopt;
}

void LibsecretModule::write(const QString &service, const QString &account,
                                         const QByteArray &data)
{
    const ServicePointer connection = connectService();
    const AttributesPointer item = attributes(service, &account);
    const ValuePointer value(secret_value_new(data.constData(), data.size(), "text/plain"));
    const QByteArray label = QStringLiteral("Halvorn: ").append(account).toUtf8();
    GError *error = nullptr;
    // Storing under attributes that already name an item replaces that item's data.
    const gboolean stored
        = secret_service_store_sync(connection.get(), &schema(), item.get(), SECRET_COLLECTION_DEFAULT,
                                    label.constData(), value.get(), nullptr, &error);
    throwIfFailed(error);
    if (!stored) {
        throw CredentialStoreError(unknownStatus);
    }
    // The item is written; one left under the earlier name would only be read if this one went,
    // so a failure to delete it does not make the write fail.
    GError *ignored = nullptr;
    secret_service_clear_sync(connection.get(), &earlierSchema(), item.get(), nullptr, &ignored);
    if (ignored) {
        g_error_free(ignored);
    }
}

bool LibsecretModule::remove(const QString &service, const QString &account)
{
    const ServicePointer connection = connectService();
    const AttributesPointer query = attributes(service, &account);
    bool removed = false;
    for (const SecretSchema *filed : { &schema(), &earlierSchema() }) {
        GError *error = nullptr;
        removed = secret_service_clear_sync(connection.get(), filed, query.get(), nullptr, &error) || removed;
        throwIfFailed(error);
    }
    return removed;
}

QStringList LibsecretModule::accounts(const QString &service)
{
    const ServicePointer connection = connectService();
    const AttributesPointer query = attributes(service, nullptr);
    QStringList names;
    for (const SecretSchema *filed : { &schema(), &earlierSchema() }) {
        GError *error = nullptr;
        // Attributes only: the secrets stay in the store, and locked items are listed too.
        const ItemListPointer items(secret_service_search_sync(connection.get(), filed, query.get(),
                                                               SECRET_SEARCH_ALL, nullptr, &error));
        throwIfFailed(error);
        for (GList *node = items.get(); node; node = node->next) {
            const AttributesPointer found(secret_item_get_attributes(SECRET_ITEM(node->data)));
            const auto *name = static_cast<const gchar *>(g_hash_table_lookup(found.get(), "account"));
            if (name && !names.contains(QString::fromUtf8(name))) {
                names.append(QString::fromUtf8(name));
            }
        }
    }
    return names;
}
