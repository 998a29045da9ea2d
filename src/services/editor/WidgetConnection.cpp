/*
 * Answers, from a widget's kind and options alone, how it is connected and which texts describe
 * that. provider() matches the kind against three families of services, mode() builds its defaults
 * on that match, and nativeMode() and isLocalConnection() build on mode(). The explanations and
 * the credential title follow the matched provider and ignore the mode. Nothing is kept between
 * calls, so a changed option shows in the next answer.
 */
#include "services/editor/WidgetConnection.h"

#include "model/configuration/WidgetOption.h"

using namespace Qt::StringLiterals;

namespace WidgetConnection {

Provider provider(const QString &kind)
{
    Provider result;
    // The assignment inside the condition stores the match and tests it in one step; a failed
    // match leaves the field empty for the next attempt.
    if ((result.service = ConnectedService::match(kind))) {
        return result;
    }
    if ((result.direct = DirectProvider::match(kind))) {
        return result;
    }
    // The last attempt needs no test: if it fails too, all three fields are empty and isProvider()
    // is false.
    result.ai = AIProvider::match(kind);
    return result;
}

bool isCodexKind(const QString &kind)
{
    return kind == "codexUsage"_L1 || kind == "codexUsageGauge"_L1;
}

QString mode(const DockWidget &widget)
{
    const auto stored = widget.options.constFind(WidgetOption::connectionMode);
    // Presence of the key decides, not its content: a stored empty or unknown text is returned as
    // it is and keeps the defaults below from applying.
    if (stored != widget.options.cend()) {
        return *stored;
    }
    // Tested ahead of the providers, so a Codex kind gets its local default whatever its endpoint
    // holds.
    if (isCodexKind(widget.kind)) {
        return ConnectionMode::codexLocal;
    }
    if (provider(widget.kind).isProvider()) {
        return widget.options.value(WidgetOption::endpoint).isEmpty() ? QString(ConnectionMode::native)
                                                                      : u"custom"_s;
    }
    return {};
}

bool nativeMode(const DockWidget &widget)
{
    // Both halves are needed: a stored native mode on a kind without a provider must not count,
    // and a provider kind may be stored with another mode.
    return provider(widget.kind).isProvider() && mode(widget) == ConnectionMode::native;
}

bool isLocalConnection(const DockWidget &widget)
{
    // Goes through mode(), so a Codex widget with no stored mode counts as local too.
    if (isCodexKind(widget.kind) && mode(widget) == ConnectionMode::codexLocal) {
        return true;
    }
    // These modes are never defaults of mode(), so the raw option is enough; an absent key gives
    // an empty text. The widget's kind plays no part here.
    const QString stored = widget.options.value(WidgetOption::connectionMode);
    return stored == ConnectionMode::perplexitySession || stored == ConnectionMode::geminiHistory
        || stored == ConnectionMode::claudeActivity;
}

QString explanation(AIProvider provider)
{
    switch (provider.provider()) {
    case AIProvider::claude:
        return u"Read Claude subscription usage windows using a Claude Code OAuth access token. An Anthropic "
               u"API key does not provide subscription usage."_s;
    case AIProvider::openCode:
        return u"Read rolling, weekly and monthly OpenCode Go allowances using your Go API key. "
               u"Pay-as-you-go balances are separate."_s;
    case AIProvider::glm:
        return u"Read Z.ai Coding Plan quotas using your Coding Plan API key. Choose the region matching "
               u"your account."_s;
    case AIProvider::copilot:
        return u"Read the account\u2019s allowance reported by GitHub\u2019s editor usage service. Requires "
               u"a GitHub token with Copilot access. Organization limits and additional usage can apply."_s;
    case AIProvider::cursorPersonal:
        return u"Read the current Cursor subscription allowance using your Cursor session token. Reset dates "
               u"follow your billing cycle."_s;
    case AIProvider::cursorTeam:
        return u"Read team usage events and charged cost over 30 days with a Cursor Team Admin API key. "
               u"Personal API keys cannot access this endpoint."_s;
    case AIProvider::grok:
        return u"Read Grok CLI credit usage using your Grok CLI access token. Only allowances reported by "
               u"the account are shown."_s;
    }
    // Reached only by a value that none of the cases names; the caller then gets an empty text.
    return {};
}

QString explanation(ConnectedService service)
{
    switch (service.service()) {
    case ConnectedService::github:
        return u"Unread notifications, your open pull requests, repository metrics and contribution "
               u"activity. Notifications and contributions require your GitHub token."_s;
    case ConnectedService::linear:
        return u"Your active assigned issues, overdue count and task list. Requires a Linear personal API key."_s;
    case ConnectedService::supabase:
        return u"REST and Auth request counts over 24 hours and current disk use for one project. Requires "
               u"analytics usage and disk configuration read access."_s;
    case ConnectedService::resend:
        return u"Sent emails today and this calendar month, with delivery status. Dates use this "
               u"computer\u2019s time zone. Requires account read access."_s;
    case ConnectedService::plausible:
        return u"Unique visitors over the last 7 days, with a daily chart. Requires your site domain and "
               u"Stats API key."_s;
    case ConnectedService::stripe:
        return u"Net payment revenue over 30 days: charges, refunds, disputes and fees, excluding payouts "
               u"and transfers. Requires balance transaction read access."_s;
    case ConnectedService::crypto:
        return u"Quotes, 24-hour changes and 7-day price history from CoinGecko. Uses the public API; an "
               u"optional demo API key can increase your allowance."_s;
    }
    return {};
}

QString credentialTitle(const QString &kind)
{
    // At most one field of the result is filled, so the order of the tests below does not affect
    // the title.
    const Provider found = provider(kind);
    if (found.ai) {
        switch (found.ai->provider()) {
        case AIProvider::claude:
            return u"Claude Code OAuth access token"_s;
        case AIProvider::openCode:
        case AIProvider::glm:
            return u"Coding plan API key"_s;
        case AIProvider::copilot:
            return u"GitHub token with Copilot access"_s;
        case AIProvider::cursorPersonal:
            return u"WorkosCursorSessionToken value"_s;
        case AIProvider::cursorTeam:
            return u"Cursor Team Admin API key"_s;
        case AIProvider::grok:
            return u"Grok CLI access token"_s;
        }
    }
    if (found.direct) {
        return u"API key or access token"_s;
    }
    // Connected services and kinds without a provider both end here, as neither fills the two
    // fields tested above.
    return u"Service credential \u00b7 optional"_s;
}

} // namespace WidgetConnection
