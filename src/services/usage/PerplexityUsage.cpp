/*
 * Asks the web helper process for Perplexity's usage document and turns the answer into a widget
 * value. A read goes through one helper request, then its outcome, the HTTP status and the
 * document's counts, and each stage throws the error that fits it. Sign-in shares the same helper
 * client but reports through a stored problem text and a signal instead of an exception. Both are
 * coroutines that the object may not outlive, so after waiting they check a guarded pointer before
 * touching any member.
 */
#include "services/usage/PerplexityUsage.h"

#include "model/common/DomainError.h"
#include "platform/Clock.h"
#include "services/ServicesLog.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ProviderData.h"
#include "services/connection/ServiceHTTPError.h"
#include "services/usage/WebHelperClient.h"
#include "services/usage/webhelper/HelperColours.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The helper's own waits: its start, 15 s for the home page and about as long for the page
// script, with room to spare on a busy machine.
constexpr auto perplexityReadLimit = 60s;
constexpr auto perplexitySignInLimit = 30s;

// Used both to find the helper and to recognise its process, so it must match the name of the
// installed program.
const QString helperFileName = u"halvorn-web-helper"_s;

const QString perplexityNotConnected = u"Open Sign In and finish connecting to Perplexity."_s;

struct PerplexityAllowance
{
    // The field's name in the usage document; the label is what the user sees.
    QString key;
    QString label;
};

// The order matters: decode shows the metrics in this order and takes the first one present as the
// headline.
const QList<PerplexityAllowance> &perplexityAllowances()
{
    static const QList<PerplexityAllowance> table {
        { u"remaining_pro"_s, u"Pro"_s },
        { u"remaining_research"_s, u"Research"_s },
        { u"remaining_agentic_research"_s, u"Agentic research"_s },
        { u"remaining_labs"_s, u"Labs"_s },
    };
    return table;
}

// Used for the helper's result and again for the body inside it. Empty text is not JSON and throws
// too.
QJsonDocument perplexityParse(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw DomainError(u"Perplexity\u2019s usage answer is not valid JSON."_s);
    }
    return document;
}

QJsonValue perplexityDocumentValue(const QJsonDocument &document)
{
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// What the helper answered for a read.
RemoteValue perplexityOutcome(const QJsonObject &answer, const QDateTime &now)
{
    // A missing or non-text outcome reads as empty and ends at the last throw, like an outcome not
    // listed here.
    const QString outcome = answer.value(u"outcome"_s).toString();
    if (outcome == u"answer"_s) {
        // Says only that the page script handed something back; interpret may still throw for a
        // bad HTTP status or document.
        return PerplexityUsage::interpret(answer.value(u"result"_s), now);
    }
    if (outcome == u"notConnected"_s) {
        throw DomainError(perplexityNotConnected);
    }
    if (outcome == u"scriptFailed"_s) {
        throw DomainError(u"Perplexity needs you to finish sign-in or browser verification. Open Sign In to "
                          "continue."_s);
    }
    if (outcome == u"unavailable"_s) {
        throw DomainError(u"Halvorn\u2019s web helper could not be started. Reinstall Halvorn to read "
                          "Perplexity usage."_s);
    }
    throw DomainError(u"Halvorn\u2019s web helper stopped before Perplexity answered."_s);
}

// Why the sign-in window did not open, from the helper's answer; nothing when it opened.
QString perplexitySignInProblem(const QJsonObject &answer)
{
    // An outcome that is missing or unknown gets the general sentence at the end.
    const QString outcome = answer.value(u"outcome"_s).toString();
    if (outcome == u"shown"_s) {
        return {};
    }
    qCWarning(lcConnection) << "The Perplexity sign-in window could not be shown:" << outcome;
    if (outcome == u"unavailable"_s) {
        return u"The sign-in window could not be opened: Halvorn\u2019s web helper could not be started. "
               "Reinstall Halvorn, then try again."_s;
    }
    if (outcome == u"stopped"_s) {
        return u"The sign-in window could not be opened: Halvorn\u2019s web helper stopped before "
               "showing it. Try again."_s;
    }
    return u"The sign-in window could not be opened. Try again."_s;
}

} // namespace

// The clock is kept by reference and must outlive this object.
PerplexityUsage::PerplexityUsage(Clock &clock, Setup setup, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_setup(std::move(setup))
{
}

// Defined here because the header only declares WebHelperClient, and destroying the unique_ptr
// needs the full type.
PerplexityUsage::~PerplexityUsage() = default;

QString PerplexityUsage::helperBesideProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(helperFileName);
}

// The folder plays no part, so a full path and a bare file name give the same answer.
bool PerplexityUsage::isHelperProgram(const QString &executable)
{
    return QFileInfo(executable).fileName() == helperFileName;
}

// Created on first use and kept, so its arguments are fixed from then on. The object keeps
// ownership of the returned client.
WebHelperClient &PerplexityUsage::helper()
{
    if (!m_helper) {
        QStringList arguments { u"--origin"_s, m_setup.origin, u"--profile"_s, m_setup.profileFolder };
        if (m_setup.helperIdleSeconds) {
            arguments << u"--idle-seconds"_s << QString::number(*m_setup.helperIdleSeconds);
        }
        m_helper = std::make_unique<WebHelperClient>(m_clock, m_setup.helper, arguments);
    }
    return *m_helper;
}

QCoro::Task<RemoteValue> PerplexityUsage::read(std::shared_ptr<Cancellation> cancellation)
{
    // A second read is refused, not queued.
    if (m_busy) {
        throw DomainError(u"Perplexity usage is already refreshing."_s);
    }
    m_busy = true;
    // Becomes null if the object is destroyed while the helper is working.
    const QPointer<PerplexityUsage> guard(this);
    QJsonObject answer;
    try {
        QCoro::Task<QJsonObject> asking = helper().request(u"read"_s, perplexityReadLimit, cancellation);
        answer = co_await asking;
    } catch (...) {
        // Without this reset, one failed or cancelled request would make each later read report
        // that it is already refreshing.
        if (guard) {
            m_busy = false;
        }
        throw;
    }
    // The object is gone, so its flag and clock must not be touched; the caller sees a
    // cancellation.
    if (!guard) {
        throw TaskCancelled {};
    }
    // Cleared before the outcome is examined, because that call throws for everything but a good
    // answer and would leave the flag set.
    m_busy = false;
    co_return perplexityOutcome(answer, m_clock.now());
}

// Clears the last problem first, so an old message does not stand while the window opens. The task
// is not awaited: it starts at once and reports through setSignInProblem.
void PerplexityUsage::showSignIn()
{
    setSignInProblem(QString());
    askToShowSignIn();
}

QCoro::Task<> PerplexityUsage::askToShowSignIn()
{
    const QPointer<PerplexityUsage> guard(this);
    // The window, drawn by the helper, takes the dock's colours, light or dark as the dock is now.
    QJsonObject fields;
    // A palette needs a GUI application; under a plain core application the colours are left out.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        fields.insert(u"colours"_s, HelperColours::of(QGuiApplication::palette()));
    }
    QCoro::Task<QJsonObject> asking = helper().request(u"showSignIn"_s, perplexitySignInLimit, {}, fields);
    const QJsonObject answer = co_await asking;
    if (guard) {
        setSignInProblem(perplexitySignInProblem(answer));
    }
}

// Signals only a real change, and stores the text first so that a slot reading signInProblem gets
// the new one.
void PerplexityUsage::setSignInProblem(const QString &problem)
{
    if (m_signInProblem != problem) {
        m_signInProblem = problem;
        Q_EMIT signInChanged();
    }
}

// Unwraps two layers of JSON: the result is a text holding an object, and that object's body is
// again a text holding the usage document.
RemoteValue PerplexityUsage::interpret(const QJsonValue &result, const QDateTime &now)
{
    const QString invalid = u"Perplexity returned an invalid usage response."_s;
    if (!result.isString()) {
        throw DomainError(invalid);
    }
    const QJsonObject answer = perplexityParse(result.toString()).object();
    const QJsonValue status = answer.value(u"status"_s);
    const QJsonValue body = answer.value(u"body"_s);
    // An absent or non-numeric status becomes -1. 200.5 fails the floor test and 1000 the range,
    // so the cast to int below loses nothing.
    const double code = status.toDouble(-1);
    if (answer.isEmpty() || !status.isDouble() || code != std::floor(code) || code < 0 || code > 999
        || !body.isString()) {
        throw DomainError(invalid);
    }
    const int http = static_cast<int>(code);
    // Tested before the body is parsed, so a 403 with an HTML page is reported as 403 and not as
    // invalid JSON.
    if (http < 200 || http > 299) {
        throw ServiceHTTPError(http, std::nullopt);
    }
    return decode(perplexityDocumentValue(perplexityParse(body.toString())), now);
}

RemoteValue PerplexityUsage::decode(const QJsonValue &document, const QDateTime &now)
{
    const QJsonObject top = ProviderData::object(document);
    const QJsonValue inner = top.value(u"rate_limits"_s);
    // The nested object replaces the top level and is not merged with it:
    // {"rate_limits":{"remaining_pro":5}} and {"remaining_pro":5} give the same metric.
    const QJsonObject allowances = !top.isEmpty() && inner.isObject() ? inner.toObject() : top;

    RemoteValue value;
    for (const PerplexityAllowance &row : perplexityAllowances()) {
        if (allowances.contains(row.key)) {
            value.metrics.append({ row.label, ProviderData::count(allowances, row.key) });
        }
    }
    // Besides telling the user, this keeps constFirst below from running on an empty list.
    if (value.metrics.isEmpty()) {
        throw DomainError(u"Perplexity did not report remaining account allowances."_s);
    }
    // With only research and labs reported, the headline is the research count, subtitled
    // "Research remaining".
    value.value = value.metrics.constFirst().value;
    value.subtitle = value.metrics.constFirst().label + u" remaining"_s;
    value.symbol = u"cloud.sun.fill"_s;
    value.detail = u"Perplexity reports remaining counts without totals or reset times."_s;
    value.updated = now;
    return value;
}
