#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/usage/UsageContext.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The AI tools whose usage a widget reads from a web service, each at one fixed usage address.
// Failures throw DomainError with the sentence the widget shows.
class AIProvider
{
public:
    enum Case
    {
        claude,
        openCode,
        glm,
        copilot,
        cursorPersonal,
        cursorTeam,
        grok,
    };

    // The team usage period and its paging.
    static constexpr qint64 teamPeriodMs = 2'592'000'000;
    static constexpr int teamPageSize = 100;
    static constexpr int teamPageLimit = 30;

    constexpr AIProvider(Case provider)
        : m_case(provider)
    {
    }
    Case provider() const { return m_case; }
    bool operator==(const AIProvider &) const = default;

    // The provider of a kind, by the exact kind; none for any other.
    static std::optional<AIProvider> match(const QString &kind);

    // What the user enters as the widget's credential ("Coding plan API key").
    QString credentialLabel() const;

    // A copy of the widget bound to the provider's usage address ("endpoint", and the
    // "connectionMode" native); a Z.ai widget whose "region" is exactly "china" takes the China
    // host. Everything else of the widget stays.
    DockWidget configured(const DockWidget &widget, const UsageHosts &hosts = {}) const;

    // The widget's usage from the provider's service: its credential from the keychain, checked
    // before anything is sent, one request (Cursor team usage: up to 30 pages) and the decoded
    // answer. The contract's and the transport's failures pass unchanged; a cancelled reading
    // throws TaskCancelled.
    QCoro::Task<RemoteValue> fetch(DockWidget widget, UsageContext context = {}) const;

    // The value of the provider's usage answer, stamped `now`. Cursor team usage has no single
    // answer to decode and refuses.
    RemoteValue decode(const QJsonValue &answer, const QDateTime &now) const;

private:
    Case m_case;
};
