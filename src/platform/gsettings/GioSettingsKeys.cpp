#include "platform/gsettings/GioSettingsKeys.h"

#include <QLoggingCategory>
#include <gio/gio.h>
#include <thread>

// The module's own category: it uses nothing of the program but its interfaces.
Q_LOGGING_CATEGORY(lcGSettings, "halvorn.platform.gsettings")

namespace {

// dconf writes its database to disk when told a change; a store that takes longer is not waited
// for. The first change may start dconf's service, which on a busy machine takes more than a
// second; nobody draws on the threads that wait here.
constexpr std::chrono::milliseconds flushWait(5000);

// Owns one reference of a GLib object or value for the length of a scope.
template<typename T, void (*Free)(T *)>
struct Owned
{
    explicit Owned(T *owned)
        : pointer(owned)
    {
    }
    ~Owned()
    {
        if (pointer) {
            Free(pointer);
        }
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;

    T *pointer;
};

using OwnedVariant = Owned<GVariant, g_variant_unref>;
using OwnedKey = Owned<GSettingsSchemaKey, g_settings_schema_key_unref>;

void freeText(gchar *text)
{
    g_free(text);
}
using OwnedText = Owned<gchar, freeText>;

QString printed(GVariant *value)
{
    const OwnedText text { g_variant_print(value, FALSE) };
    return QString::fromUtf8(text.pointer);
}

// The text as a value of the key's type within its range, a new reference; null when it is not.
GVariant *parsed(GSettingsSchema *schema, const QString &key, const QString &text)
{
    const OwnedKey schemaKey { g_settings_schema_get_key(schema, key.toUtf8().constData()) };
    GVariant *value = g_variant_parse(g_settings_schema_key_get_value_type(schemaKey.pointer),
                                      text.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (!value) {
        return nullptr;
    }
    g_variant_ref_sink(value);
    if (!g_settings_schema_key_range_check(schemaKey.pointer, value)) {
        g_variant_unref(value);
        return nullptr;
    }
    return value;
}

GSettingsSchema *lookup(const QString &schemaId)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source) {
        return nullptr;
    }
    return g_settings_schema_source_lookup(source, schemaId.toUtf8().constData(), TRUE);
}

} // namespace

GioSettingsKeys::GioSettingsKeys(QString schemaId, GSettingsSchema *schema)
    : m_schemaId(std::move(schemaId))
    , m_schema(schema)
    , m_settings(g_settings_new_full(schema, nullptr, nullptr))
{
}

GioSettingsKeys::~GioSettingsKeys()
{
    g_object_unref(m_settings);
    g_settings_schema_unref(m_schema);
}

std::unique_ptr<GSettingsKeys> GioSettingsKeys::open(const QString &schemaId)
{
    GSettingsSchema *schema = lookup(schemaId);
    if (!schema) {
        return nullptr;
    }
    // A relocatable schema has no place of its own to be read from.
    if (!g_settings_schema_get_path(schema)) {
        g_settings_schema_unref(schema);
        return nullptr;
    }
    return std::unique_ptr<GSettingsKeys>(new GioSettingsKeys(schemaId, schema));
}

bool GioSettingsKeys::isInstalled(const QString &schemaId)
{
    GSettingsSchema *schema = lookup(schemaId);
    if (!schema) {
        return false;
    }
    g_settings_schema_unref(schema);
    return true;
}

bool GioSettingsKeys::has(const QString &key) const
{
    return g_settings_schema_has_key(m_schema, key.toUtf8().constData());
}

std::optional<QString> GioSettingsKeys::userValue(const QString &key) const
{
    const OwnedVariant value { g_settings_get_user_value(m_settings, key.toUtf8().constData()) };
    if (!value.pointer) {
        return std::nullopt;
    }
    return printed(value.pointer);
}

QString GioSettingsKeys::value(const QString &key) const
{
    const OwnedVariant value { g_settings_get_value(m_settings, key.toUtf8().constData()) };
    return printed(value.pointer);
}

std::optional<double> GioSettingsKeys::maximum(const QString &key) const
{
    const OwnedKey schemaKey { g_settings_schema_get_key(m_schema, key.toUtf8().constData()) };
    const OwnedVariant range { g_settings_schema_key_get_range(schemaKey.pointer) };
    const gchar *kind = nullptr;
    GVariant *limits = nullptr;
    g_variant_get(range.pointer, "(&sv)", &kind, &limits);
    const OwnedVariant owned { limits };
    if (qstrcmp(kind, "range") != 0) {
        return std::nullopt;
    }
    const OwnedVariant largest { g_variant_get_child_value(limits, 1) };
    if (g_variant_is_of_type(largest.pointer, G_VARIANT_TYPE_DOUBLE)) {
        return g_variant_get_double(largest.pointer);
    }
    if (g_variant_is_of_type(largest.pointer, G_VARIANT_TYPE_INT32)) {
        return g_variant_get_int32(largest.pointer);
    }
    if (g_variant_is_of_type(largest.pointer, G_VARIANT_TYPE_UINT32)) {
        return g_variant_get_uint32(largest.pointer);
    }
    return std::nullopt;
}

bool GioSettingsKeys::accepts(const QString &key, const QString &text) const
{
    const OwnedVariant value { parsed(m_schema, key, text) };
    return value.pointer != nullptr;
}

bool GioSettingsKeys::holds(const QString &key, const std::optional<QString> &text) const
{
    const OwnedVariant current { g_settings_get_user_value(m_settings, key.toUtf8().constData()) };
    if (!text) {
        return current.pointer == nullptr;
    }
    const OwnedVariant wanted { parsed(m_schema, key, *text) };
    return current.pointer && wanted.pointer && g_variant_equal(current.pointer, wanted.pointer);
}

bool GioSettingsKeys::set(const QString &key, const QString &text)
{
    const OwnedVariant value { parsed(m_schema, key, text) };
    if (!value.pointer) {
        qCWarning(lcGSettings) << "Not a value of" << m_schemaId << key << ":" << text;
        return false;
    }
    return g_settings_set_value(m_settings, key.toUtf8().constData(), value.pointer);
}

bool GioSettingsKeys::reset(const QString &key)
{
    const QByteArray name = key.toUtf8();
    if (!g_settings_is_writable(m_settings, name.constData())) {
        return false;
    }
    g_settings_reset(m_settings, name.constData());
    return true;
}

bool GioSettingsKeys::sync()
{
    // g_settings_sync() waits for the store's service for as long as it takes, so it runs on a
    // thread of its own that is waited for only a while. One still running means the service
    // hangs: another would only queue behind it.
    if (flushing()) {
        return false;
    }
    auto flushed = std::make_shared<std::promise<void>>();
    m_flush = flushed->get_future().share();
    std::thread([flushed] {
        g_settings_sync();
        flushed->set_value();
    }).detach();
    if (m_flush.wait_for(flushWait) != std::future_status::ready) {
        qCWarning(lcGSettings) << "The desktop's settings store did not take the changes in time";
        return false;
    }
    return true;
}

bool GioSettingsKeys::flushing() const
{
    return m_flush.valid() && m_flush.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready;
}
