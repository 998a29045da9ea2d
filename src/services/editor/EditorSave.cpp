#include "services/editor/EditorSave.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/common/DomainError.h"
#include "model/common/HttpsAddress.h"
#include "model/configuration/WidgetOperations.h"
#include "model/configuration/WidgetOption.h"
#include "model/time/TimerDuration.h"
#include "services/connection/Keychain.h"
#include "services/editor/WidgetConnection.h"
#include "services/usage/CodexExecutable.h"

#include <QDir>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString editorDefaultMinutes = u"25"_s;
const QString editorDefaultGoal = u"8"_s;
constexpr int editorLargestGoal = 100;

// A whole decimal number: an optional sign and digits only, within a 64-bit integer.
std::optional<qint64> editorWholeNumber(const QString &text)
{
    QStringView digits(text);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    quint64 magnitude = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const unsigned digit = c.unicode() - u'0';
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) {
        return std::nullopt;
    }
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// The option's text, or the fallback when the key is absent (an empty text stays empty).
QString editorOption(const DockWidget &widget, QLatin1StringView key, const QString &fallback)
{
    const auto found = widget.options.constFind(key);
    return found == widget.options.cend() ? fallback : *found;
}

} // namespace

EditorSave::Codex EditorSave::installedCodex()
{
    return Codex { &CodexExecutable::defaultExecutable, &EditorSave::isUsableCodex };
}

bool EditorSave::isUsableCodex(const QString &path)
{
    // A relative path would run whatever lies there in the folder the program was started from.
    return QDir::isAbsolutePath(path) && !CodexExecutable::problem(path);
}

EditorSave::EditorSave(Codex codex)
    : m_codex(std::move(codex))
{
}

std::optional<EditorSave::CredentialWrite> EditorSave::prepare(DockWidget &draft, const DockWidget &original,
                                                               const Credential &credential,
                                                               const DockConfiguration &configuration) const
{
    // The installed Codex: the executable it runs must be one.
    if (WidgetConnection::isCodexKind(draft.kind)
        && WidgetConnection::mode(draft) == ConnectionMode::codexLocal) {
        if (draft.options.value(WidgetOption::codexExecutable).isEmpty()) {
            draft.options.insert(WidgetOption::codexExecutable, m_codex.defaultExecutable());
        }
        if (!m_codex.isExecutable(draft.options.value(WidgetOption::codexExecutable))) {
            throw DomainError::invalid(u"Choose your installed Codex executable."_s);
        }
        draft.options.insert(WidgetOption::connectionMode, ConnectionMode::codexLocal);
        draft.options.remove(WidgetOption::endpoint);
    }

    // A provider in its native connection gets the service's own address and checked options.
    if (WidgetConnection::nativeMode(draft)) {
        if (const std::optional<AIProvider> provider = AIProvider::match(draft.kind)) {
            draft = provider->configured(draft);
        }
    }
    if (WidgetConnection::nativeMode(draft)) {
        if (const std::optional<DirectProvider> provider = DirectProvider::match(draft.kind)) {
            draft = provider->configured(draft);
        }
    }
    if (WidgetConnection::nativeMode(draft)) {
        if (const std::optional<ConnectedService> service = ConnectedService::match(draft.kind)) {
            draft = service->configured(draft);
        }
    }

    const QString family = Catalog::find(draft.kind).family;
    if (family == WidgetFamily::timer && draft.kind != "stopwatch"_L1) {
        const QString minutes = editorOption(draft, WidgetOption::minutes, editorDefaultMinutes);
        if (!TimerDuration::minutes(minutes)) {
            throw DomainError::invalid(TimerDuration::refusal());
        }
        // Another length starts the timer afresh; the same text keeps it running.
        if (minutes != editorOption(original, WidgetOption::minutes, editorDefaultMinutes)) {
            draft.options.remove(WidgetOption::deadline);
            draft.options.remove(WidgetOption::remaining);
        }
    }

    if (family == WidgetFamily::water) {
        const std::optional<qint64> goal
            = editorWholeNumber(editorOption(draft, WidgetOption::goal, editorDefaultGoal));
        if (!goal || *goal < 1 || *goal > editorLargestGoal) {
            throw DomainError::invalid(u"Enter a goal between 1 and 100 glasses."_s);
        }
    }

    const QString endpoint = draft.options.value(WidgetOption::endpoint);
    const bool storesCredential = family == WidgetFamily::integration && credential.edited;
    if (family == WidgetFamily::integration && !endpoint.isEmpty() && !HttpsAddress::secure(endpoint)) {
        throw DomainError::invalid(u"Use a valid HTTPS endpoint without credentials in its URL."_s);
    }
    // A credential is kept per endpoint host: without an endpoint it would be lost.
    if (storesCredential && endpoint.isEmpty() && !credential.text.isEmpty()
        && !WidgetConnection::isLocalConnection(draft)) {
        throw DomainError::invalid(u"Enter an HTTPS endpoint before saving a credential."_s);
    }

    // Checked as the whole configuration it goes into, so that nothing reaches the store that
    // would keep every later save from being written.
    const std::optional<DockConfiguration> changed = WidgetOperations::update(configuration, draft);
    DockConfiguration checked = changed.value_or(configuration);
    checked.validate();

    // A widget removed meanwhile is not saved, and its credential would belong to nothing.
    if (storesCredential && !endpoint.isEmpty() && changed) {
        return CredentialWrite { credential.text, Keychain::account(draft) };
    }
    return std::nullopt;
}

bool EditorSave::refreshes(const DockWidget &widget)
{
    const QString family = Catalog::find(widget.kind).family;
    if (family == WidgetFamily::weather || family == WidgetFamily::integration) {
        return true;
    }
    return widget.kind == "todayClock"_L1 && !widget.options.value(WidgetOption::city).isEmpty();
}
