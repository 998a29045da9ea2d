/*
 * Checks which rows a service panel shows for a widget, what its buttons do, and how it presents
 * an answer, a failure and a wait. The item table builds widgets from a kind, a title and options
 * and compares the section's item names and labels. For values, ServiceDetailsStore replaces the
 * metric loader with a coroutine: a test queues a RemoteValue or sets a failure, calls refreshed()
 * and reads the section. With neither set, the loader waits on a timer until release() fires it,
 * which holds the loading state open.
 */
#include "ui/panels/sections/ServiceDetailsSection.h"

#include "model/catalog/Catalog.h"
#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "services/usage/PerplexityUsage.h"
#include "support/NoDesktopOpener.h"
#include "support/OpenedPanel.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/IntegrationSection.h"
#include "ui/panels/sections/OAuthConnectView.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/ServiceDetailsView.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/system/LinkButton.h"
#include "ui/theme/Spinner.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

// The room between two lines of a text block at a width that does not wrap them: the height of two
// lines less that of one line twice, give or take the rounding of each to whole pixels. Leaves
// the text one line long.
template<typename Text>
int detailLineGap(Text &text)
{
    const int two = text.heightForWidth(600);
    text.setText(u"a"_s);
    const int one = text.heightForWidth(600);
    return two - 2 * one;
}

using ServiceDetailsOptions = QMap<QString, QString>;

// Each call makes a new id, so the widget matches none that a store already holds.
// itemsFollowTheWidget relies on this to show a widget without a stored value.
DockWidget serviceDetailsWidget(const QString &kind, const QString &title,
                                const ServiceDetailsOptions &options)
{
    return DockWidget { QUuid::createUuid(), kind, title, options };
}

// Records the web addresses handed to the desktop instead of opening them.
class ServiceDetailsLinks : public QObject
{
    Q_OBJECT

public:
    // Takes over https for the whole process, so an instance should live just as long as the
    // clicks it has to catch. Qt calls the slot by the name given here.
    ServiceDetailsLinks() { QDesktopServices::setUrlHandler(u"https"_s, this, "record"); }
    // Gives https back to the desktop. aRowOpensItsPageOrTellsWhyNot depends on this happening at
    // the end of an inner block, before it tries the click that must fail.
    ~ServiceDetailsLinks() override { QDesktopServices::unsetUrlHandler(u"https"_s); }

    QList<QUrl> opened;

public Q_SLOTS:
    void record(const QUrl &url) { opened.append(url); }
};

const QString serviceDetailsClaude
    = u"Read Claude subscription usage windows using a Claude Code OAuth access "
      "token. An Anthropic API key does not provide subscription usage."_s;
// The general text, expected for a kind that has no explanation of its own.
const QString serviceDetailsUnknown = u"This service requires a compatible account connection."_s;

// A connected widget whose reader answers the test's values one by one, or fails, each once
// the test lets it go.
struct ServiceDetailsStore
{
    TestStore t;
    AppStore *store = nullptr;
    DockWidget widget;
    std::unique_ptr<WidgetPanel> panel;
    // Taken from the front, one for each load that succeeds, so they have to be queued in the
    // order of the refreshes.
    QList<RemoteValue> answers;
    // Outranks the answers: while it is not empty, a load throws it and takes nothing from the
    // queue.
    QString failure;
    bool hold = false;
    // Shared, so that a suspended answer() can hold a reference of its own to the timer it waits
    // on.
    std::shared_ptr<QTimer> gate = std::make_shared<QTimer>();

    ServiceDetailsStore()
    {
        // Set before the store is created from this environment. The loader captures this, so the
        // fixture has to stay at the address where it was built.
        t.environment.loaders.metric = [this](DockWidget) { return answer(); };
        store = &t.create();
        store->add(u"claudePlanUsage"_s);
        widget = store->widgets().constLast();
        // An endpoint makes the widget a connected one. The values still come from the loader
        // above, not from this address.
        widget.options.insert(WidgetOption::endpoint, u"https://service.example/metric"_s);
        // The store and the local copy must agree, because the panel is built from the copy and
        // refreshed() passes it to the store again.
        store->update(widget);
        panel = std::make_unique<WidgetPanel>(widget.id, *store, widget);
        panel->show();
        // One timeout is enough to end a wait; a repeating timer would go on firing after it.
        gate->setSingleShot(true);
    }

    QCoro::Task<RemoteValue> answer()
    {
        // This copy lives in the coroutine's frame and keeps the timer alive while the coroutine
        // is suspended on it.
        const std::shared_ptr<QTimer> waiting = gate;
        // Suspends just when there is nothing to give, so an answer or a failure set before the
        // refresh comes back without a wait.
        if (answers.isEmpty() && failure.isEmpty()) {
            // The timer has to be running, because awaiting a stopped one returns at once. The
            // minute is an upper bound that release() cuts short.
            waiting->start(60'000);
            co_await waiting.get();
        }
        // Read after the wait, so a failure set while the loader was suspended counts too.
        if (!failure.isEmpty()) {
            throw DomainError(failure);
        }
        // takeFirst() needs a list that is not empty, so a test has to queue an answer or set a
        // failure before it lets a waiting load go.
        co_return answers.takeFirst();
    }

    // Restarts the timer with no delay, so the wait in answer() ends on a following turn of the
    // event loop and not inside this call. What the load should return has to be in place first.
    void release() { gate->start(0); }

    // Refreshes the widget and waits until the answer is shown.
    ServiceDetailsSection &refreshed()
    {
        // Set up before the refresh, so that a signal sent during the call itself is counted.
        QSignalSpy published(store, &AppStore::remoteChanged);
        store->refresh(widget);
        // A widget showing a value keeps it, without a word, until the answer comes.
        for (int i = 0; i < 50 && (published.isEmpty() || store->remote().value(widget.id).loading); ++i) {
            // Bounded at 50 rounds of up to 100 ms, about five seconds in all. A first signal is
            // not enough to stop, since it may announce no more than the start of loading.
            published.wait(100);
        }
        // Gives the panel a turn of the event loop to bring its rows up to date before a test
        // reads them.
        QCoreApplication::processEvents();
        // Looked up after the answer, so the reference belongs to what the panel holds now.
        return *panel->findChild<ServiceDetailsSection *>();
    }
};

} // namespace

class ServiceDetailsSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The items a widget without a stored value shows, its explanation and its settings label.
    void itemsFollowTheWidget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<ServiceDetailsOptions>("options");
        QTest::addColumn<QStringList>("items");
        // An empty explanation or settings text stands for none at all.
        QTest::addColumn<QString>("explanation");
        // May contain {name}, which the test replaces with the catalog's name for the kind.
        QTest::addColumn<QString>("settings");
        const QString endpoint = WidgetOption::endpoint;
        const QString mode = WidgetOption::connectionMode;

        QTest::newRow("claude, unconnected, titled")
            << u"claudePlanUsage"_s << u"My plan"_s << ServiceDetailsOptions()
            << QStringList { u"explanation"_s, u"settings"_s } << serviceDetailsClaude
            << u"Connect My plan…"_s;
        // Without a title the label falls back to the catalog's name for the kind.
        QTest::newRow("claude, unconnected, untitled")
            << u"claudePlanUsage"_s << QString() << ServiceDetailsOptions()
            << QStringList { u"explanation"_s, u"settings"_s } << serviceDetailsClaude
            << u"Connect {name}…"_s;
        // The endpoint changes three things at once: the explanation goes, Refresh comes, and the
        // label no longer names the service.
        QTest::newRow("claude with an endpoint")
            << u"claudePlanUsage"_s << QString()
            << ServiceDetailsOptions { { endpoint, u"https://a.example/u"_s } }
            << QStringList { u"settings"_s, u"refresh"_s } << QString() << u"Connection Settings…"_s;
        // The sign-in form takes the place of the explanation, so the explanation is empty
        // although nothing is connected.
        QTest::newRow("gmail, unconnected")
            << u"gmailUnreadSummary"_s << QString() << ServiceDetailsOptions()
            << QStringList { u"oauth"_s, u"settings"_s } << QString() << u"Advanced Connection Settings…"_s;
        // The form stays after connecting, with Refresh added below the settings.
        QTest::newRow("gmail, any gmail kind, connected")
            << u"gmailSomethingNew"_s << QString()
            << ServiceDetailsOptions { { endpoint, u"https://g.example/"_s } }
            << QStringList { u"oauth"_s, u"settings"_s, u"refresh"_s } << QString()
            << u"Advanced Connection Settings…"_s;
        // This kind brings a row of its own instead of an explanation and settings, so both texts
        // are empty.
        QTest::newRow("perplexity") << u"perplexityUsage"_s << QString() << ServiceDetailsOptions()
                                    << QStringList { u"perplexity"_s } << QString() << QString();
        // There is no endpoint here: the session mode by itself is enough to bring Refresh.
        QTest::newRow("perplexity, signed in")
            << u"perplexityUsage"_s << QString() << ServiceDetailsOptions { { mode, u"perplexitySession"_s } }
            << QStringList { u"perplexity"_s, u"refresh"_s } << QString() << QString();
        QTest::newRow("claude activity, connected")
            << u"analyticsClaudeCodeStatus"_s << QString()
            << ServiceDetailsOptions { { mode, u"claudeActivity"_s } }
            << QStringList { u"claudeActivity"_s, u"refresh"_s } << QString() << QString();
        QTest::newRow("gemini") << u"geminiAPIUsage"_s << QString() << ServiceDetailsOptions()
                                << QStringList { u"geminiHistory"_s } << QString() << QString();
        QTest::newRow("codex, not connected yet")
            << u"codexUsage"_s << QString() << ServiceDetailsOptions()
            << QStringList { u"explanation"_s, u"settings"_s }
            << u"Connect your installed Codex account to read its usage windows."_s << u"Connect {name}…"_s;
        // Connected to the installed tool: with no address the explanation still stands above the
        // settings.
        QTest::newRow("codex, connected locally")
            << u"codexUsage"_s << QString() << ServiceDetailsOptions { { mode, u"codexLocal"_s } }
            << QStringList { u"explanation"_s, u"settings"_s, u"refresh"_s }
            << u"Connect your installed Codex account to read its usage windows."_s << u"Connection Settings…"_s;
        // Having a mode is enough to turn the label from Connect into Connection Settings, but
        // this one brings no Refresh, unlike codexLocal above.
        QTest::newRow("a mode outside the local ones offers no refresh")
            << u"codexUsageGauge"_s << QString() << ServiceDetailsOptions { { mode, u"native"_s } }
            << QStringList { u"explanation"_s, u"settings"_s }
            << u"Connect your installed Codex account to read its usage windows."_s
            << u"Connection Settings…"_s;
        // For a kind without a catalog name of its own, the kind itself appears in the label.
        QTest::newRow("unknown kind") << u"madeUpService"_s << QString() << ServiceDetailsOptions()
                                      << QStringList { u"explanation"_s, u"settings"_s }
                                      << serviceDetailsUnknown << u"Connect madeUpService…"_s;
        QTest::newRow("connected service") << u"analyticsGitHub"_s << u"Inbox"_s << ServiceDetailsOptions()
                                           << QStringList { u"explanation"_s, u"settings"_s }
                                           << u"Unread notifications, your open pull requests, repository "
                                              "metrics and contribution activity. Notifications and "
                                              "contributions require your GitHub token."_s
                                           << u"Connect Inbox…"_s;
        QTest::newRow("direct provider")
            << u"homeAssistant"_s << u"Hall"_s << ServiceDetailsOptions()
            << QStringList { u"explanation"_s, u"settings"_s }
            << u"Read the current state of a Home Assistant entity using your server address and long-lived "
               "access token."_s
            << u"Connect Hall…"_s;
        // The row made for this kind stands above the usual explanation and settings and does not
        // replace them.
        QTest::newRow("dub short links")
            << u"dubShortener"_s << u"Links"_s << ServiceDetailsOptions()
            << QStringList { u"dubShortener"_s, u"explanation"_s, u"settings"_s }
            << u"Clicks, leads and sales over 7 days, or your saved short links. "
               "Requires a Dub API key and an eligible analytics plan."_s
            << u"Connect Links…"_s;
        QTest::newRow("https dashboard")
            << u"madeUpService"_s << QString()
            << ServiceDetailsOptions { { WidgetOption::dashboard, u"https://dash.example/x"_s } }
            << QStringList { u"explanation"_s, u"settings"_s, u"dashboard"_s } << serviceDetailsUnknown
            << u"Connect madeUpService…"_s;
        // The same address over plain http gives no dashboard row.
        QTest::newRow("http dashboard")
            << u"madeUpService"_s << QString()
            << ServiceDetailsOptions { { WidgetOption::dashboard, u"http://dash.example/x"_s } }
            << QStringList { u"explanation"_s, u"settings"_s } << serviceDetailsUnknown
            << u"Connect madeUpService…"_s;
        // Schemes do not depend on case, so this counts as https and the row appears.
        QTest::newRow("upper-case https dashboard")
            << u"madeUpService"_s << QString()
            << ServiceDetailsOptions { { WidgetOption::dashboard, u"HTTPS://dash.example/x"_s } }
            << QStringList { u"explanation"_s, u"settings"_s, u"dashboard"_s } << serviceDetailsUnknown
            << u"Connect madeUpService…"_s;
        // A user name and password in the address rule the dashboard out, even over https.
        QTest::newRow("dashboard with a password")
            << u"madeUpService"_s << QString()
            << ServiceDetailsOptions { { WidgetOption::dashboard, u"https://me:pw@dash.example/x"_s } }
            << QStringList { u"explanation"_s, u"settings"_s } << serviceDetailsUnknown
            << u"Connect madeUpService…"_s;
        // The raw space is what makes this address invalid. buttonsActOnTheWidget writes the space
        // as %20 and gets its link.
        QTest::newRow("dashboard that does not parse")
            << u"madeUpService"_s << QString()
            << ServiceDetailsOptions { { WidgetOption::dashboard, u"https://dash.example/a b"_s } }
            << QStringList { u"explanation"_s, u"settings"_s } << serviceDetailsUnknown
            << u"Connect madeUpService…"_s;
        // Without a scheme, dash.example parses as a relative path and not as a host, so there is
        // no https to find.
        QTest::newRow("dashboard without a scheme")
            << u"madeUpService"_s << QString()
            << ServiceDetailsOptions { { WidgetOption::dashboard, u"dash.example"_s } }
            << QStringList { u"explanation"_s, u"settings"_s } << serviceDetailsUnknown
            << u"Connect madeUpService…"_s;
    }

    void itemsFollowTheWidget()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(ServiceDetailsOptions, options);
        QFETCH(QStringList, items);
        QFETCH(QString, explanation);
        QFETCH(QString, settings);
        // Filled in at run time, so the expected label follows the catalog. Texts without {name}
        // pass through unchanged.
        settings.replace(u"{name}"_s, Catalog::find(kind).name);
        const DockWidget widget = serviceDetailsWidget(kind, title, options);
        // A missing value and an empty one compare as equal here, so an empty column accepts
        // either.
        QCOMPARE(ServiceDetailsSection::explanation(widget).value_or(QString()), explanation);
        QCOMPARE(ServiceDetailsSection::settingsLabel(widget).value_or(QString()), settings);

        TestStore t;
        AppStore &store = t.create();
        // The widget is handed to the panel but not added to the store, so the rows follow from
        // its kind, title and options alone.
        WidgetPanel panel(widget.id, store, widget);
        auto *integration = qobject_cast<IntegrationSection *>(panel.content());
        QVERIFY(integration);
        auto *section = integration->findChild<ServiceDetailsSection *>();
        QVERIFY(section);
        QCOMPARE(section->items(), items);
        // Whether the button should be there is settled by the items compared above; this leaves
        // its text to check and skips kinds that have no settings row.
        if (section->settingsButton()) {
            QCOMPARE(section->settingsButton()->text(), settings);
        }
        if (section->explanationLabel()) {
            QCOMPARE(section->explanationLabel()->text(), explanation);
        }
    }

    void buttonsActOnTheWidget()
    {
        ServiceDetailsLinks links;
        // The endpoint brings the Refresh button and the dashboard address brings the link, so one
        // widget offers all three buttons pressed below.
        OpenedPanel opened(u"claudePlanUsage"_s,
                           { { WidgetOption::endpoint, u"https://a.example/usage"_s },
                             { WidgetOption::dashboard, u"https://dash.example/a%20b"_s } });
        auto *section = opened.panel->findChild<ServiceDetailsSection *>();
        QVERIFY(section);
        QSignalSpy edit(opened.panel.get(), &WidgetPanel::editRequested);
        QTest::mouseClick(section->settingsButton(), Qt::LeftButton);
        QCOMPARE(edit.count(), 1);
        // The panel does not edit the widget itself: it asks through the signal, with the widget
        // as the first argument.
        QCOMPARE(edit.constFirst().constFirst().value<DockWidget>().id, opened.id);

        // A link in the panel's own text size, not a caption.
        QCOMPARE(section->dashboardLink()->font().pixelSize(), 13);
        QCOMPARE(section->dashboardLink()->font().weight(), QFont::Normal);
        QTest::mouseClick(section->dashboardLink(), Qt::LeftButton);
        QCOMPARE(links.opened.size(), 1);
        QCOMPARE(links.opened.constFirst().host(), u"dash.example"_s);

        QSignalSpy published(opened.store, &AppStore::remoteChanged);
        QTest::mouseClick(section->refreshButton(), Qt::LeftButton);
        // The store may publish during the click itself, so wait just when nothing has arrived
        // yet. Waiting regardless could time out on a second signal that never comes.
        QVERIFY(!published.isEmpty() || published.wait());
        // This asks for an entry under the widget's id, whatever the load itself came to.
        QVERIFY(opened.store->remote().contains(opened.id));
    }

    void perplexitySignInSwitchesTheMode()
    {
        // Starts from a custom connection with an address, so that signing in has both a mode and
        // an endpoint to replace.
        OpenedPanel opened(u"perplexityUsage"_s,
                           { { WidgetOption::endpoint, u"https://old.example"_s },
                             { WidgetOption::connectionMode, u"custom"_s } });
        auto *section = opened.panel->findChild<ServiceDetailsSection *>();
        QVERIFY(section);
        // An address offers Refresh; after signing in the session mode does.
        QVERIFY(section->refreshButton());
        QCOMPARE(section->signInButton()->text(), u"Sign in to Perplexity…"_s);
        QTest::mouseClick(section->signInButton(), Qt::LeftButton);
        QCOMPARE(opened.option(WidgetOption::connectionMode), u"perplexitySession"_s);
        // The old address is dropped together with the mode change, right after the click and
        // without waiting for a sign-in to succeed.
        QVERIFY(!opened.widget().options.contains(WidgetOption::endpoint));
        // With the address gone, Refresh has to come from the session mode. It is polled for
        // because the rows may follow the change on a later turn of the event loop.
        QTRY_VERIFY(opened.panel->findChild<ServiceDetailsSection *>()->refreshButton());

        // No web helper beside this program: the panel says the window could not be opened, and
        // why, under the button, again after each sign-in that fails.
        QVERIFY(!QFileInfo::exists(PerplexityUsage::helperBesideProgram()));
        // The check above is a precondition: with a helper beside the test program the sign-in
        // could start, and this sentence would not appear.
        const QString problem
            = u"The sign-in window could not be opened: Halvorn\u2019s web helper could not "
              "be started. Reinstall Halvorn, then try again."_s;
        QTRY_VERIFY(section->signInProblemLabel());
        QCOMPARE(section->signInProblemLabel()->text(), problem);
        QVERIFY(section->items().contains(u"signInProblem"_s));
        // Shown once the event loop runs, as every row added to a shown layout.
        QTRY_VERIFY(section->signInProblemLabel()->isVisibleTo(opened.panel.get()));
        // A repeated failure has to leave the same sentence on show. The label is looked up anew,
        // as the one from the first attempt may have been replaced.
        section->signInToPerplexity();
        QTRY_VERIFY(section->signInProblemLabel());
        QCOMPARE(section->signInProblemLabel()->text(), problem);
    }

    // A sign-in may wait for the browser while the widget changes; the form and what was typed
    // in it stay.
    void signInFormOutlivesChangesOfTheWidget()
    {
        OpenedPanel opened(u"gmailUnreadSummary"_s);
        auto *section = opened.panel->findChild<ServiceDetailsSection *>();
        QVERIFY(section);
        // A QPointer turns null when its object is deleted, so a form that was thrown away shows
        // up in the comparison below instead of leaving a dangling pointer.
        QPointer<OAuthConnectView> form = section->connectForm();
        QVERIFY(form);
        form->clientIDField()->setText(u"typed-id"_s);
        DockWidget renamed = opened.widget();
        renamed.title = u"Inbox"_s;
        // Changing just the title sends an update through the store to the open panel, the moment
        // at which a rebuilt section would lose the form.
        opened.store->update(renamed);
        QCoreApplication::processEvents();
        QCOMPARE(opened.widget().title, u"Inbox"_s);
        // Compares the objects and not their content: a new form would have lost a sign-in still
        // waiting for the browser.
        QCOMPARE(section->connectForm(), form.data());
        QCOMPARE(form->clientIDField()->text(), u"typed-id"_s);

        // The counterpart: a kind without this sign-in has no form, and connectForm() gives null.
        OpenedPanel other(u"claudePlanUsage"_s);
        QVERIFY(!other.panel->findChild<ServiceDetailsSection *>()->connectForm());
    }

    // What the stored value brings: the value line, its subtitle, and the details.
    void valueAndDetails_data()
    {
        // Optional, because having no text and having an empty text differ: the first shows "No
        // data yet", the second an empty line.
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QList<double>>("numbers");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("chart");
        QTest::newRow("reading with a chart")
            << std::optional<QString>(u"42"_s) << u"a\nb"_s << QList<double> { 1, 2 } << u"42"_s << true;
        // Two numbers gave a chart in the row above; a single one gives none.
        QTest::newRow("one number, no chart")
            << std::optional<QString>(u"42"_s) << QString() << QList<double> { 1 } << u"42"_s << false;
        QTest::newRow("no text yet") << std::optional<QString>() << QString() << QList<double>()
                                     << u"No data yet"_s << false;
        QTest::newRow("empty text stays empty")
            << std::optional<QString>(QString()) << QString() << QList<double>() << QString() << false;
    }

    void valueAndDetails()
    {
        QFETCH(std::optional<QString>, value);
        QFETCH(QString, detail);
        QFETCH(QList<double>, numbers);
        QFETCH(QString, shown);
        QFETCH(bool, chart);
        RemoteValue remote;
        remote.value = value;
        remote.detail = detail;
        remote.numbers = numbers;
        remote.subtitle = u"today"_s;
        remote.updated = QDateTime(QDate(2026, 3, 7), QTime(14, 5));
        ServiceDetailsStore fixture;
        // Queued before refreshed(), so the loader answers without waiting on the timer.
        fixture.answers.append(remote);
        ServiceDetailsSection &section = fixture.refreshed();
        QCOMPARE(section.items().constFirst(), u"value"_s);
        QCOMPARE(section.valueLabel()->text(), shown);
        // The type scale's 34 points with that size's letter spacing.
        QCOMPARE(QFontInfo(section.valueLabel()->font()).pixelSize(), 34);
        // QFont keeps letter spacing in steps of 1/64, so -0.6 cannot be stored exactly. It
        // becomes -38/64 = -0.59375, which is 0.00625 away and within the one step allowed here.
        QVERIFY(qAbs(section.valueLabel()->font().letterSpacing() + 0.6) < 1.0 / 64);
        QCOMPARE(section.subtitleLabel()->text(), u"today"_s);
        QVERIFY(section.updatedLabel());
        // Comparing just the start leaves open how the time is written.
        QVERIFY(section.updatedLabel()->text().startsWith(u"Updated "_s));
        // The subtitle in the desktop's caption style, "Updated" in its smaller second one.
        QCOMPARE(QFontInfo(section.subtitleLabel()->font()).pixelSize(), 10);
        QCOMPARE(QFontInfo(section.updatedLabel()->font()).pixelSize(), 10);
        QCOMPARE(section.updatedLabel()->font().letterSpacing(), 0.0);
        // Compares presence with presence: the label exists exactly when there is detail text,
        // instead of standing empty.
        QCOMPARE(section.detailLabel() != nullptr, !detail.isEmpty());
        QCOMPARE(section.chart() != nullptr, chart);
        if (section.detailLabel()) {
            QVERIFY(section.detailLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        }
        // The usage windows, figures and rows first, then "Updated", the detail and the chart.
        const auto place = [&section](const QWidget *child) {
            // Gives the widget's index in the first layout below the section that holds it, since
            // indexOf() returns -1 for the others. Indices can be compared with each other just as
            // long as these widgets share one column.
            for (QBoxLayout *column : section.findChildren<QBoxLayout *>()) {
                if (const int at = column->indexOf(const_cast<QWidget *>(child)); at >= 0) {
                    return at;
                }
            }
            return -1;
        };
        QList<int> order { place(section.detailsView()), place(section.updatedLabel()) };
        if (section.detailLabel()) {
            order.append(place(section.detailLabel()));
        }
        if (section.chart()) {
            order.append(place(section.chart()));
        }
        // Checked before the order: a -1 in first place would sort below every real index and let
        // a missing widget pass.
        QVERIFY(!order.contains(-1));
        QVERIFY2(std::is_sorted(order.cbegin(), order.cend()), qPrintable(QString::number(order.first())));
        // Five points between the detail's lines.
        if (detail.contains(u'\n')) {
            // Reached just by the row whose detail is a and b on two lines. The measurement
            // overwrites the label's text, so it has to stay the last check on it.
            QVERIFY(std::abs(detailLineGap(*section.detailLabel()) - 5) <= 1);
        }
    }

    // A row with a link is a button that opens its page in the desktop's browser; where the
    // desktop has nothing to open it with, the panel says so.
    void aRowOpensItsPageOrTellsWhyNot()
    {
        RemoteValue remote;
        remote.value = u"2"_s;
        remote.rows = { ServiceRow { u"a"_s, u"Pull request"_s, u"open"_s, u"https://rows.example/pr/1"_s } };
        ServiceDetailsStore fixture;
        fixture.answers.append(remote);
        ServiceDetailsSection &section = fixture.refreshed();
        QAbstractButton *row = nullptr;
        // The row's button is recognised by its tooltip, which carries the link.
        for (QAbstractButton *card : section.detailsView()->findChildren<QAbstractButton *>()) {
            if (card->toolTip() == u"https://rows.example/pr/1"_s) {
                row = card;
            }
        }
        QVERIFY(row);
        // A button named by its title, reached and pressed from the keyboard too.
        QCOMPARE(row->accessibleName().isEmpty() ? row->text() : row->accessibleName(), u"Pull request"_s);
        // Strong focus means the Tab key reaches the row as well as a click.
        QCOMPARE(row->focusPolicy(), Qt::StrongFocus);
        {
            // The block limits the recorder's life. Its destructor releases https, so the click
            // after the block meets a desktop that has nothing to open the link with.
            ServiceDetailsLinks links;
            QTest::mouseClick(row, Qt::LeftButton);
            row->setFocus();
            QTest::keyClick(row, Qt::Key_Space);
            // The same address twice, once for the mouse click and once for the Space key.
            QCOMPARE(links.opened, QList({ QUrl(u"https://rows.example/pr/1"_s), QUrl(u"https://rows.example/pr/1"_s) }));
        }
        const NoDesktopOpener noOpener;
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(fixture.store->error(), std::optional(WebBrowser::unopenedSentence()));
    }

    void failedValueHidesTheDetails()
    {
        RemoteValue first;
        first.value = u"7"_s;
        first.detail = u"seven"_s;
        first.numbers = { 1, 2, 3 };
        ServiceDetailsStore fixture;
        fixture.answers.append(first);
        // A good answer first, so that there is a time, a detail and a chart for the failure to
        // take away.
        fixture.refreshed();
        // The first refresh emptied the queue, and the failure now makes the second load throw
        // instead of wait.
        fixture.failure = u"The service refused the key."_s;
        ServiceDetailsSection &section = fixture.refreshed();
        // The earlier value stays and the reason for the failure takes the subtitle's place, while
        // the time, detail and chart of the earlier answer go.
        QCOMPARE(section.valueLabel()->text(), u"7"_s);
        QCOMPARE(section.subtitleLabel()->text(), u"The service refused the key."_s);
        QVERIFY(!section.updatedLabel());
        QVERIFY(!section.detailLabel());
        QVERIFY(!section.chart());
    }

    void loadingKeepsTheEarlierValue()
    {
        RemoteValue first;
        first.value = u"7"_s;
        ServiceDetailsStore fixture;
        fixture.answers.append(first);
        fixture.refreshed();
        // The queue is empty again and no failure is set, so this load stays suspended in answer()
        // and the widget remains loading. refreshed() would wait for the end of it, so the store
        // is called directly.
        fixture.store->refresh(fixture.widget);
        auto *section = fixture.panel->findChild<ServiceDetailsSection *>();
        // Shown as loading once the refresh has not answered for a second.
        fixture.t.clock.advance(std::chrono::seconds(1));
        // The second passes on the test's own clock, not in real time; the polling gives the panel
        // its turn to put the spinner up.
        QTRY_VERIFY(section->spinner());
        // A spinner of the regular size, turning while it shows.
        QVERIFY(section->spinner()->isVisible());
        QVERIFY(section->spinner()->isTurning());
        QCOMPARE(section->spinner()->size(), QSize(32, 32));
        QCOMPARE(section->valueLabel()->text(), u"7"_s);
        // Queued before release(), because the resumed loader takes its answer from the list as
        // soon as it wakes.
        fixture.answers.append(first);
        fixture.release();
        // Once the answer is in, spinner() gives null: the spinner is gone from the section and
        // not just stopped.
        QTRY_VERIFY(!section->spinner());
    }
};

QTEST_MAIN(ServiceDetailsSectionTest)
#include "ServiceDetailsSectionTest.moc"
