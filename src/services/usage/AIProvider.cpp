#include "services/usage/AIProvider.h"

#include "model/DomainError.h"
#include "model/WidgetOption.h"

namespace {

QString usageAddress(AIProvider::Case provider, const DockWidget &widget)
{
    switch (provider) {
    case AIProvider::claude:
        return QStringLiteral("https://api.anthropic.com/api/oauth/usage");
    case AIProvider::openCode:
        return QStringLiteral("https://opencode.ai/zen/go/v1/usage");
    case AIProvider::glm:
        return widget.options.value(WidgetOption::region) == QLatin1String("china")
            ? QStringLiteral("https://open.bigmodel.cn/api/monitor/usage/quota/limit")
            : QStringLiteral("https://api.z.ai/api/monitor/usage/quota/limit");
    case AIProvider::copilot:
        return QStringLiteral("https://api.github.com/copilot_internal/user");
    case AIProvider::cursorPersonal:
        return QStringLiteral("https://cursor.com/api/usage-summary");
    case AIProvider::cursorTeam:
        return QStringLiteral("https://api.cursor.com/teams/filtered-usage-events");
    case AIProvider::grok:
        return QStringLiteral("https://cli-chat-proxy.grok.com/v1/billing");
    }
    Q_UNREACHABLE();
}

} // namespace

std::optional<AIProvider> AIProvider::match(const QString &kind)
{
    static const QList<std::pair<QLatin1StringView, Case>> kinds {
        { QLatin1StringView("claudePlanUsage"), claude },
        { QLatin1StringView("claudePlanUsageGauge"), claude },
        { QLatin1StringView("openCodeUsage"), openCode },
        { QLatin1StringView("glmUsage"), glm },
        { QLatin1StringView("copilotUsage"), copilot },
        { QLatin1StringView("cursorPersonalUsage"), cursorPersonal },
        { QLatin1StringView("analyticsCursorUsage"), cursorTeam },
        { QLatin1StringView("grokUsage"), grok },
    };
    for (const auto &[name, provider] : kinds) {
        if (kind == name) {
            return provider;
        }
    }
    return std::nullopt;
}

DockWidget AIProvider::configured(const DockWidget &widget) const
{
    DockWidget copy = widget;
    copy.options.insert(WidgetOption::endpoint, usageAddress(m_case, widget));
    copy.options.insert(WidgetOption::connectionMode, ConnectionMode::native);
    return copy;
}

QCoro::Task<RemoteValue> AIProvider::fetch(DockWidget, const Keychain *) const
{
    // The usage requests come with their own work; a native widget says so meanwhile.
    throw DomainError::invalid(QStringLiteral("Reading this service is not available in this build yet."));
    co_return RemoteValue {};
}
