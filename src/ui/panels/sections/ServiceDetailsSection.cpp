/*
 * Builds the part of a widget's panel that connects it to its service and shows what was last
 * read. Every WidgetPanel::changed leads to evaluate, which empties m_column and fills it again
 * from the widget's options and the store's remote value. Views with a state of their own, the
 * OAuth form and the two local connect views, live in m_connectSlot, which evaluate does not
 * clear; the keep methods replace them only when the widget's kind calls for another. The static
 * functions decide from the widget alone which view, sentence, label and link it gets. m_items
 * names the parts built, in the order they were added.
 */
#include "ui/panels/sections/ServiceDetailsSection.h"

#include "model/catalog/Catalog.h"
#include "model/common/DisplayText.h"
#include "model/common/HttpsAddress.h"
#include "model/configuration/WidgetOption.h"
#include "model/time/ShortTime.h"
#include "services/connection/ConnectedService.h"
#include "services/connection/OAuthProvider.h"
#include "services/direct/DirectProvider.h"
#include "services/editor/WidgetConnection.h"
#include "services/usage/AIProvider.h"
#include "services/usage/PerplexityUsage.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/ClaudeActivityConnect.h"
#include "ui/panels/sections/GeminiHistoryConnect.h"
#include "ui/panels/sections/OAuthConnectView.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/ServiceDetailsView.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/system/LinkButton.h"
#include "ui/theme/Spinner.h"
#include "ui/tiles/charts/Sparkline.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int chartHeight = 65;
constexpr double detailSpacing = 5;

// The kinds that connect in a view of their own and need no settings button.
bool connectsInOwnView(const QString &kind)
{
    return kind == "analyticsClaudeCodeStatus"_L1 || kind == "geminiAPIUsage"_L1
        || kind == "perplexityUsage"_L1;
}

bool isLocalMode(const QString &mode)
{
    // These modes have something to read without an endpoint in the options, which is why
    // offersRefresh accepts either.
    return mode == ConnectionMode::codexLocal || mode == ConnectionMode::perplexitySession
        || mode == ConnectionMode::geminiHistory || mode == ConnectionMode::claudeActivity;
}

// The value's numbers as a green line.
class ServiceChart : public QWidget
{
public:
    // The numbers are fixed for the life of the chart; a new value gets a new chart when the
    // column is rebuilt.
    ServiceChart(QList<double> numbers, QWidget *parent)
        : QWidget(parent)
        , m_line(std::move(numbers), ThemeColor::hue(ThemeColor::Hue::green))
    {
        setFixedHeight(chartHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scheme is asked for at each paint, so the line follows a switch between light and
        // dark without a rebuild.
        m_line.paint(painter, QRectF(rect()), SectionKit::scheme(*this));
    }

private:
    Sparkline m_line;
};

} // namespace

ServiceDetailsSection::ServiceDetailsSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(14);
    // Two layouts, one above the other: this one holds the views that must survive a rebuild,
    // m_column below it holds what evaluate throws away. A view with state placed in m_column
    // would lose it at the next change.
    m_connectSlot = new QVBoxLayout;
    m_connectSlot->setContentsMargins(0, 0, 0, 0);
    m_connectSlot->setSpacing(Theme::defaultSpacing);
    outer->addLayout(m_connectSlot);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    outer->addLayout(m_column);
    connect(&m_panel, &WidgetPanel::changed, this, &ServiceDetailsSection::evaluate);
    // The signal reports later changes only, so the first build is started by hand, after both
    // layouts exist.
    evaluate();
}

bool ServiceDetailsSection::isOAuthKind(const QString &kind)
{
    return OAuthProviders::match(kind).has_value();
}

// The first match wins. The kinds named above the OAuth test keep their own view even if the
// provider table should match them too, and a kind that nothing matches gets no connection view.
ServiceDetailsSection::ConnectionView ServiceDetailsSection::connectionView(const QString &kind)
{
    if (kind == "dubShortener"_L1) {
        return ConnectionView::dubShortener;
    }
    if (kind == "analyticsClaudeCodeStatus"_L1) {
        return ConnectionView::claudeActivity;
    }
    if (kind == "geminiAPIUsage"_L1) {
        return ConnectionView::geminiHistory;
    }
    if (isOAuthKind(kind)) {
        return ConnectionView::oauth;
    }
    if (kind == "perplexityUsage"_L1) {
        return ConnectionView::perplexity;
    }
    return ConnectionView::none;
}

// Picks the sentence from the first table that knows the kind: AI providers, then direct
// providers, then connected services, then the two Codex kinds. A general sentence closes the
// list, so past the first test there is always a text. evaluate asks only when there is a settings
// button to go with it.
std::optional<QString> ServiceDetailsSection::explanation(const DockWidget &widget)
{
    // A widget with an address to read, or one signed in through its own view, needs no words on
    // how to connect.
    if (connectsInOwnView(widget.kind) || !widget.options.value(WidgetOption::endpoint).isEmpty()
        || isOAuthKind(widget.kind)) {
        return std::nullopt;
    }
    if (const std::optional<AIProvider> provider = AIProvider::match(widget.kind)) {
        return WidgetConnection::explanation(*provider);
    }
    if (const std::optional<DirectProvider> provider = DirectProvider::match(widget.kind)) {
        return provider->explanation();
    }
    if (const std::optional<ConnectedService> service = ConnectedService::match(widget.kind)) {
        return WidgetConnection::explanation(*service);
    }
    if (widget.kind == "codexUsage"_L1 || widget.kind == "codexUsageGauge"_L1) {
        return u"Connect your installed Codex account to read its usage windows."_s;
    }
    return u"This service requires a compatible account connection."_s;
}

// Three answers besides none: OAuth kinds get the advanced label, since their form is the main way
// in; a widget that already has an endpoint or a mode gets "Connection Settings…"; the rest are
// invited to connect. A widget titled "Sales" with neither option reads "Connect Sales…", and one
// without a title uses its name in the catalog.
std::optional<QString> ServiceDetailsSection::settingsLabel(const DockWidget &widget)
{
    if (connectsInOwnView(widget.kind)) {
        return std::nullopt;
    }
    if (isOAuthKind(widget.kind)) {
        return u"Advanced Connection Settings…"_s;
    }
    if (!widget.options.value(WidgetOption::endpoint).isEmpty()
        || !widget.options.value(WidgetOption::connectionMode).isEmpty()) {
        return u"Connection Settings…"_s;
    }
    // A title from outside may be megabytes long: measuring it for the button would hold the panel.
    const QString name
        = widget.title.isEmpty() ? Catalog::find(widget.kind).name : DisplayText::clipped(widget.title);
    return u"Connect "_s + name + u"…"_s;
}

// A widget with neither an endpoint nor a local mode has no source to read again, so it gets no
// button.
bool ServiceDetailsSection::offersRefresh(const DockWidget &widget)
{
    return !widget.options.value(WidgetOption::endpoint).isEmpty()
        || isLocalMode(widget.options.value(WidgetOption::connectionMode));
}

std::optional<QUrl> ServiceDetailsSection::dashboard(const DockWidget &widget)
{
    // An address that HttpsAddress::secure does not return leaves the result empty, and evaluate
    // then adds no link.
    return HttpsAddress::secure(widget.options.value(WidgetOption::dashboard));
}

// Works on a copy of the widget and hands it back through the panel's operations. The endpoint is
// removed so that the widget does not carry two sources at once. The mode is stored before the
// sign-in is shown, so it stays set even if the user never finishes.
void ServiceDetailsSection::signInToPerplexity()
{
    DockWidget changed = m_panel.widget();
    changed.options.insert(WidgetOption::connectionMode, ConnectionMode::perplexitySession);
    changed.options.remove(WidgetOption::endpoint);
    m_panel.operations().update(changed);
    m_panel.store().perplexity().showSignIn();
}

void ServiceDetailsSection::keepConnectForm(const DockWidget &widget)
{
    // The form outlives the column's rebuilds: it holds a sign-in that may be waiting for the
    // browser, and a new value or an edit of the widget must not cancel it.
    const std::optional<OAuthProvider> provider = OAuthProviders::match(widget.kind);
    // Two empty optionals are equal as well, so m_connect is tested too: this returns early only
    // when a form exists and is for the same provider.
    if (m_connect && provider == m_connectProvider) {
        return;
    }
    if (m_connect) {
        // Hidden at once because deleteLater waits for the event loop, and until then the old form
        // would show next to its successor. Deletion is put off since a change may come from a
        // click inside the form.
        m_connect->hide();
        m_connect->deleteLater();
        m_connect = nullptr;
    }
    // Remembered also when it is empty, so the next call compares with the present state and not
    // with a provider that is gone.
    m_connectProvider = provider;
    if (provider) {
        m_connect = new OAuthConnectView(m_panel.store(), widget, *provider, this);
        m_connectSlot->addWidget(m_connect);
    }
}

// Views that no longer fit go first, then the fitting one is made if it is missing, so at most one
// of the two is in the slot. When the kind has not changed, none of the four conditions holds and
// nothing is touched.
void ServiceDetailsSection::keepLocalConnect(const DockWidget &widget)
{
    // Kept across rebuilds like the sign-in form: the view's message and picked source are its
    // own state.
    const ConnectionView view = connectionView(widget.kind);
    if (view != ConnectionView::claudeActivity && m_claudeConnect) {
        m_claudeConnect->hide();
        m_claudeConnect->deleteLater();
        m_claudeConnect = nullptr;
    }
    if (view != ConnectionView::geminiHistory && m_geminiConnect) {
        m_geminiConnect->hide();
        m_geminiConnect->deleteLater();
        m_geminiConnect = nullptr;
    }
    if (view == ConnectionView::claudeActivity && !m_claudeConnect) {
        m_claudeConnect = new ClaudeActivityConnect(m_panel, this);
        m_connectSlot->addWidget(m_claudeConnect);
    }
    if (view == ConnectionView::geminiHistory && !m_geminiConnect) {
        m_geminiConnect = new GeminiHistoryConnect(m_panel, this);
        m_connectSlot->addWidget(m_geminiConnect);
    }
}

// Runs in a fixed order: clear the column, forget its widgets, settle the connect views, then add
// sign-in, value, explanation, settings, refresh and dashboard from top to bottom. It may be
// reached from a click on one of the column's own buttons, which works because clearRows only
// schedules their deletion.
void ServiceDetailsSection::evaluate()
{
    // Every item follows from the widget and its value, so the column is laid out afresh.
    SectionKit::clearRows(*m_column);
    m_items.clear();
    // clearRows has marked these widgets for deletion, so each pointer is reset before anything
    // can use it. A part that is not built this time stays null. A new member that points into the
    // column has to be reset here as well.
    m_valueLabel = m_subtitle = m_explanation = m_updated = nullptr;
    m_spinner = nullptr;
    m_detail = nullptr;
    m_chart = nullptr;
    m_details = nullptr;
    m_settings = m_refresh = m_signIn = nullptr;
    m_signInProblem = nullptr;
    m_dashboard = nullptr;

    const DockWidget widget = m_panel.widget();
    keepConnectForm(widget);
    keepLocalConnect(widget);
    // The Claude, Gemini and OAuth cases only note their name, as their views already stand in
    // m_connectSlot. Perplexity is the case that puts widgets into the column.
    switch (connectionView(widget.kind)) {
    case ConnectionView::none:
        break;
    case ConnectionView::dubShortener:
        m_items.append(u"dubShortener"_s);
        break;
    case ConnectionView::claudeActivity:
        m_items.append(u"claudeActivity"_s);
        break;
    case ConnectionView::geminiHistory:
        m_items.append(u"geminiHistory"_s);
        break;
    case ConnectionView::oauth:
        m_items.append(u"oauth"_s);
        break;
    case ConnectionView::perplexity: {
        m_items.append(u"perplexity"_s);
        m_signIn = new ProminentButton(u"Sign in to Perplexity…"_s, this);
        connect(m_signIn, &QPushButton::clicked, this, &ServiceDetailsSection::signInToPerplexity);
        m_column->addWidget(m_signIn, 0, Qt::AlignLeft);
        m_column->addWidget(captionLabel(u"Finish sign-in in Halvorn\u2019s private browser, then refresh to "
                                         "read your remaining allowances."_s,
                                         this));
        PerplexityUsage &perplexity = m_panel.store().perplexity();
        // The store's object outlives the rebuilds, so a plain connect here would add one more
        // connection each time, and a single signal would then rebuild the column several times.
        // UniqueConnection prevents that, but works only with a member function, not with a
        // lambda. The buttons need no such care: they are new each time.
        connect(&perplexity, &PerplexityUsage::signInChanged, this, &ServiceDetailsSection::evaluate,
                Qt::UniqueConnection);
        if (!perplexity.signInProblem().isEmpty()) {
            m_items.append(u"signInProblem"_s);
            // The problem is shown until a later rebuild finds signInProblem empty; signInChanged
            // is what triggers that rebuild.
            auto *problem = new ToneLabel(perplexity.signInProblem(),
                                          ThemeColor::hueText(ThemeColor::Hue::orange), this);
            problem->setFont(Theme::font(Theme::NamedStyle::caption));
            problem->setWordWrap(true);
            m_signInProblem = problem;
            m_column->addWidget(problem);
        }
        break;
    }
    }

    const QHash<QUuid, RemoteValue> &remote = m_panel.store().remote();
    // Looked up by the widget's id. Without an entry the whole value part is left out, while an
    // entry that has no value yet shows "No data yet".
    if (const auto found = remote.constFind(widget.id); found != remote.cend()) {
        const RemoteValue &value = *found;
        m_items.append(u"value"_s);
        // Loading adds the spinner above the value and does not replace it, so the last figure
        // stays readable during a refresh.
        if (value.loading) {
            m_spinner = new Spinner(Spinner::Size::regular, this);
            m_spinner->setBusy(true);
            m_column->addWidget(m_spinner, 0, Qt::AlignLeft);
        }
        m_valueLabel = new QLabel(value.value.value_or(u"No data yet"_s), this);
        m_valueLabel->setTextFormat(Qt::PlainText);
        m_valueLabel->setFont(
            Theme::textFont(Theme::TextSize::display, Theme::TextWeight::bold, Theme::TextFace::numeric));
        m_column->addWidget(m_valueLabel);
        // After a failure the value keeps its place and the subtitle turns orange. Details, time,
        // detail text and chart are left out below, since they belong to a successful reading.
        if (value.failed) {
            auto *subtitle
                = new ToneLabel(value.subtitle, ThemeColor::hueText(ThemeColor::Hue::orange), this);
            subtitle->setFont(Theme::font(Theme::NamedStyle::caption));
            subtitle->setWordWrap(true);
            m_subtitle = subtitle;
        } else {
            m_subtitle = captionLabel(value.subtitle, this);
        }
        m_column->addWidget(m_subtitle);
        if (!value.failed) {
            // The windows, figures and rows first: what the value carries comes before when and
            // how it was read.
            m_details = new ServiceDetailsView(this);
            // Connected before setValue fills the view. With `this` as context the connection ends
            // when either side is destroyed.
            connect(m_details, &ServiceDetailsView::linkClicked, this,
                    [this](const QUrl &address) { WebBrowser::open(m_panel.store(), address); });
            m_details->setValue(value);
            m_column->addWidget(m_details);
            m_updated = mutedLabel(
                u"Updated "_s
                    + ShortTime::text(value.updated.toLocalTime().time(), SectionKit::displayLocale()),
                this);
            m_updated->setFont(Theme::font(Theme::NamedStyle::caption2));
            m_column->addWidget(m_updated);
            if (!value.detail.isEmpty()) {
                m_detail
                    = new SpacedText(Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular,
                                                     Theme::TextFace::standard),
                                     detailSpacing, true, this);
                m_detail->setText(value.detail);
                m_column->addWidget(m_detail);
            }
            // A line needs two points: a single number gets no chart.
            if (value.numbers.size() >= 2) {
                m_chart = new ServiceChart(value.numbers, this);
                m_column->addWidget(m_chart);
            }
        }
    }

    if (const std::optional<QString> label = settingsLabel(widget)) {
        // The sentence explains the button below it, so it is asked for only when settingsLabel
        // gave a label. A widget with an endpoint gets the button but no sentence.
        if (const std::optional<QString> sentence = explanation(widget)) {
            m_items.append(u"explanation"_s);
            m_explanation = captionLabel(*sentence, this);
            m_column->addWidget(m_explanation);
        }
        m_items.append(u"settings"_s);
        m_settings = new ProminentButton(*label, this);
        connect(m_settings, &QPushButton::clicked, this,
                [this] { Q_EMIT m_panel.editRequested(m_panel.widget()); });
        m_column->addWidget(m_settings, 0, Qt::AlignLeft);
    }
    if (offersRefresh(widget)) {
        m_items.append(u"refresh"_s);
        m_refresh = new QPushButton(u"Refresh"_s, this);
        connect(m_refresh, &QPushButton::clicked, this,
                [this] { m_panel.operations().refresh(m_panel.widget()); });
        m_column->addWidget(m_refresh, 0, Qt::AlignLeft);
    }
    if (const std::optional<QUrl> address = dashboard(widget)) {
        m_items.append(u"dashboard"_s);
        m_dashboard = new LinkButton(u"Open Dashboard"_s, this);
        m_dashboard->setFont(
            Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
        connect(m_dashboard, &QAbstractButton::clicked, this,
                [this, url = *address] { WebBrowser::open(m_panel.store(), url); });
        m_column->addWidget(m_dashboard, 0, Qt::AlignLeft);
    }
}
