/*
 * Builds the connection rows of the widget editor from the draft as it stands. build asks
 * WidgetConnection which provider and mode the widget has, adds a connection picker for each
 * provider found, then the rows that suit the mode, and ends with the credential and dashboard
 * rows. Mode and kind are read once per call, so a newly chosen mode shows only when the form is
 * built again. The buttons and the credential field made here write into the draft and use it as
 * the context of their connections, which therefore end with it.
 */
#include "ui/editor/EditorConnectionFields.h"

#include "model/configuration/WidgetOption.h"
#include "platform/FilePicker.h"
#include "services/direct/DirectOption.h"
#include "services/direct/ShopifyReportMode.h"
#include "services/editor/WidgetConnection.h"
#include "ui/editor/EditorDraft.h"
#include "ui/editor/EditorRows.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString connectionCustom = u"custom"_s;

// The value stored by the first choice depends on the kind: Codex kinds store the codexLocal mode,
// other kinds the native one. build tests for that same codexLocal value, so the two must agree or
// the Codex rows would not appear after the choice.
QWidget *connectionPicker(EditorDraft &draft, const QString &nativeLabel, QWidget *parent)
{
    const QString native = WidgetConnection::isCodexKind(draft.widget().kind)
        ? QString(ConnectionMode::codexLocal)
        : QString(ConnectionMode::native);
    return EditorRows::picker(
        draft, u"Connection"_s, WidgetOption::connectionMode, WidgetConnection::mode(draft.widget()),
        { { nativeLabel, native }, { u"Custom JSON metric"_s, connectionCustom } }, true, parent);
}

void addConnectionService(EditorDraft &draft, ConnectedService service, QVBoxLayout *column, QWidget *parent)
{
    const QString kind = draft.widget().kind;
    // Each case adds only what its service needs to be told. There is no default, so a compiler
    // that warns about unhandled enum values can point here when a service is added.
    switch (service.service()) {
    case ConnectedService::github:
        // A kind with "Contributions" in its name, matched by case, takes only a username;
        // returning here keeps the repository and metric rows off its form.
        if (kind.contains("Contributions"_L1)) {
            column->addWidget(EditorRows::field(draft, u"GitHub username"_s, WidgetOption::username,
                                                u"Your username"_s, parent));
            return;
        }
        column->addWidget(EditorRows::field(draft, u"Repository \u00b7 optional for unread notifications"_s,
                                            WidgetOption::repository, u"owner/repository"_s, parent));
        column->addWidget(EditorRows::picker(draft, u"Metric"_s, WidgetOption::field, u"unread"_s,
                                             { { u"Unread notifications"_s, u"unread"_s },
                                               { u"Stars"_s, u"stargazers_count"_s },
                                               { u"Forks"_s, u"forks_count"_s },
                                               { u"Open issues & pull requests"_s, u"open_issues_count"_s } },
                                             false, parent));
        return;
    case ConnectedService::supabase:
        column->addWidget(EditorRows::field(draft, u"Project reference"_s, WidgetOption::projectRef,
                                            u"20-letter project reference"_s, parent));
        return;
    case ConnectedService::plausible:
        column->addWidget(
            EditorRows::field(draft, u"Site domain"_s, WidgetOption::site, u"example.com"_s, parent));
        return;
    case ConnectedService::stripe: {
        QList<EditorRows::Choice> currencies;
        // The code is stored in lower case and shown in upper case: "eur" appears as EUR.
        for (const QString &code : { u"usd"_s, u"eur"_s, u"gbp"_s, u"cad"_s, u"aud"_s }) {
            currencies.append({ code.toUpper(), code });
        }
        column->addWidget(EditorRows::picker(draft, u"Currency"_s, WidgetOption::currency, u"usd"_s,
                                             currencies, false, parent));
        return;
    }
    case ConnectedService::crypto:
        column->addWidget(EditorRows::field(draft,
                                            u"CoinGecko coin IDs \u00b7 comma separated for watchlists"_s,
                                            WidgetOption::coin, u"bitcoin,ethereum"_s, parent));
        return;
    case ConnectedService::linear:
    case ConnectedService::resend:
        return;
    }
}

void addConnectionCodex(EditorDraft &draft, FilePicker *files, QVBoxLayout *column, QWidget *parent)
{
    column->addWidget(EditorRows::helpLine(
        u"Read usage windows through your installed Codex CLI and its signed-in account. The CLI contacts "
        u"OpenAI for the current limits. No task is started and no usage reset is consumed."_s,
        parent));
    column->addWidget(EditorRows::field(draft, u"Codex executable"_s, WidgetOption::codexExecutable,
                                        u"/usr/local/bin/codex"_s, parent));
    if (!files) {
        return;
    }
    auto *choose = new QPushButton(u"Choose Codex Executable\u2026"_s, parent);
    choose->setObjectName(u"chooseCodex"_s);
    column->addWidget(choose, 0, Qt::AlignLeft);
    // The draft is the connection's context, so a click does nothing once the draft is gone. files
    // is held as a bare pointer and must stay alive as long as the button can be clicked.
    QObject::connect(choose, &QPushButton::clicked, &draft, [&draft, files] {
        // The editor waits for the choice; the draft is still checked for, since the panel's
        // own event loop runs whatever else was under way.
        const QPointer<EditorDraft> alive(&draft);
        FilePicker::Request request;
        request.modal = true;
        files->pick(request, [alive](const QStringList &paths) {
            // An empty list leaves the stored path alone. choose is used rather than setText
            // because the text field above was filled earlier: reshaped has the form built again,
            // and the field then shows the picked path.
            if (alive && !paths.isEmpty()) {
                alive->choose(WidgetOption::codexExecutable, paths.first());
            }
        });
    });
}

void addConnectionCustom(EditorDraft &draft, QVBoxLayout *column, QWidget *parent)
{
    column->addWidget(textLabel(u"Read-only JSON metric"_s, Theme::NamedStyle::headline, parent));
    column->addWidget(EditorRows::helpLine(
        u"Connect an HTTPS endpoint from your provider. Enter the field that contains your metric, for "
        u"example "
        u"stargazers_count or data.0.value. Specialized provider dashboards remain separate."_s,
        parent));
    if (draft.widget().kind.contains("GitHub"_L1)) {
        auto *repository = new QPushButton(u"Use GitHub repository template"_s, parent);
        repository->setObjectName(u"githubTemplate"_s);
        column->addWidget(repository, 0, Qt::AlignLeft);
        // The two silent writes come first. choose then stores the address and emits reshaped, so
        // the form is laid out once with all three values in place; called first, it could have
        // the form built before the field and label were stored. OWNER/REPOSITORY is left for the
        // user to replace in the endpoint row.
        QObject::connect(repository, &QPushButton::clicked, &draft, [&draft] {
            draft.setText(WidgetOption::field, u"stargazers_count"_s);
            draft.setText(WidgetOption::metricLabel, u"Repository stars"_s);
            draft.choose(WidgetOption::endpoint, u"https://api.github.com/repos/OWNER/REPOSITORY"_s);
        });
    }
    column->addWidget(EditorRows::field(draft, u"HTTPS endpoint"_s, WidgetOption::endpoint,
                                        u"https://api.example.com/v1/metrics\u2026"_s, parent));
    column->addWidget(EditorRows::field(draft, u"Metric field \u00b7 dot notation"_s, WidgetOption::field,
                                        u"data.value"_s, parent));
    // Prefix and suffix share one line in a widget of their own, without margins so that its edges
    // line up with the rows above and below.
    auto *affixes = new QWidget(parent);
    auto *pair = new QHBoxLayout(affixes);
    pair->setContentsMargins(0, 0, 0, 0);
    // The usual gap between two controls side by side.
    pair->setSpacing(8);
    pair->addWidget(EditorRows::field(draft, u"Prefix"_s, WidgetOption::prefix, u"$"_s, affixes));
    pair->addWidget(EditorRows::field(draft, u"Suffix"_s, WidgetOption::suffix, u"%"_s, affixes));
    column->addWidget(affixes);
    column->addWidget(EditorRows::field(draft, u"Metric label"_s, WidgetOption::metricLabel,
                                        u"Revenue this month"_s, parent));
}

// The credential goes to the draft through setToken, which keeps it in a member apart from the
// widget's options. It is therefore not stored among them, and what was typed survives the form
// being laid out again.
void addConnectionCredential(EditorDraft &draft, QVBoxLayout *column, QWidget *parent)
{
    auto *part = new QWidget(parent);
    auto *lines = new QVBoxLayout(part);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(5);
    const QString title = WidgetConnection::credentialTitle(draft.widget().kind);
    lines->addWidget(EditorRows::rowLabel(title, part));
    // Starts with what was typed in this editor, never with a stored credential.
    auto *secret = new QLineEdit(draft.token(), part);
    secret->setObjectName(u"credential"_s);
    secret->setAccessibleName(title);
    secret->setEchoMode(QLineEdit::Password);
    secret->setPlaceholderText(u"Leave unchanged, or enter a new credential"_s);
    lines->addWidget(secret);
    QLabel *note
        = EditorRows::helpLine(u"Saved only to this computer\u2019s keyring, bound to this widget and "
                               u"endpoint host. Never included in configuration exports."_s,
                               part);
    note->setFont(Theme::font(Theme::NamedStyle::caption2));
    lines->addWidget(note);
    // textEdited fires for the user's edits only, not when code sets the text. Building the form
    // again therefore does not mark the token as changed, and tokenChanged keeps telling an
    // untouched field from one emptied by hand.
    QObject::connect(secret, &QLineEdit::textEdited, &draft, &EditorDraft::setToken);
    column->addWidget(part);
}

} // namespace

namespace EditorConnectionFields {

void build(EditorDraft &draft, FilePicker *files, QVBoxLayout *column, QWidget *parent)
{
    const DockWidget &widget = draft.widget();
    const WidgetConnection::Provider provider = WidgetConnection::provider(widget.kind);
    const bool native = WidgetConnection::nativeMode(widget);
    const bool codex = WidgetConnection::isCodexKind(widget.kind);
    // The kind is tested as well as the mode, so the codexLocal text in a widget of another kind
    // neither brings up the Codex rows nor holds back the JSON form.
    const bool codexLocal = codex && WidgetConnection::mode(widget) == ConnectionMode::codexLocal;

    // In this block and the three after it the picker stands outside the test of the mode. It must
    // stay there: with the custom metric chosen, it is the row that leads back to the service's
    // own connection.
    if (provider.ai) {
        column->addWidget(connectionPicker(draft, u"Account usage"_s, parent));
        if (native) {
            column->addWidget(EditorRows::helpLine(WidgetConnection::explanation(*provider.ai), parent));
            if (provider.ai->provider() == AIProvider::glm) {
                column->addWidget(EditorRows::picker(
                    draft, u"Region"_s, WidgetOption::region, u"global"_s,
                    { { u"Global \u00b7 Z.ai"_s, u"global"_s }, { u"China \u00b7 BigModel"_s, u"china"_s } },
                    false, parent));
            }
        }
    }
    if (provider.direct) {
        column->addWidget(connectionPicker(draft, u"Direct service connection"_s, parent));
        if (native) {
            column->addWidget(EditorRows::helpLine(provider.direct->explanation(), parent));
            if (provider.direct->provider() == DirectProvider::shopify) {
                column->addWidget(
                    EditorRows::picker(draft, u"Report source"_s, DirectOption::shopifyReportMode,
                                       ShopifyReportMode::selected(widget),
                                       { { u"Shopify Analytics"_s, ShopifyReportMode::analytics },
                                         { u"Paid-order totals"_s, ShopifyReportMode::orders } },
                                       false, parent));
            }
            for (const ProviderField &row : provider.direct->fields()) {
                column->addWidget(EditorRows::field(draft, row.label, row.key, row.placeholder, parent));
            }
        }
    }
    if (provider.service) {
        column->addWidget(connectionPicker(draft, u"Direct service connection"_s, parent));
        if (native) {
            column->addWidget(EditorRows::helpLine(WidgetConnection::explanation(*provider.service), parent));
            addConnectionService(draft, *provider.service, column, parent);
        }
    }
    if (codex) {
        column->addWidget(connectionPicker(draft, u"Installed Codex account"_s, parent));
        if (codexLocal) {
            addConnectionCodex(draft, files, column, parent);
        }
    }
    // Both flags are needed: a Codex widget in its local mode must not get the JSON form, whatever
    // nativeMode says of it.
    if (!native && !codexLocal) {
        addConnectionCustom(draft, column, parent);
    }
    if (!WidgetConnection::isLocalConnection(widget)) {
        addConnectionCredential(draft, column, parent);
    }
    // Added whatever the provider and mode, so each form ends with this row.
    column->addWidget(EditorRows::field(draft, u"Dashboard URL \u00b7 optional"_s, WidgetOption::dashboard,
                                        u"https://\u2026"_s, parent));
}

} // namespace EditorConnectionFields
