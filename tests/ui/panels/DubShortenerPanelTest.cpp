/*
 * Drives the short link form as a user would, by filling fields and clicking its button, while a
 * loopback HTTPS server plays the Dub service. Before each test init() resets the answer settings
 * and builds a new store with one unconnected widget; connectedWidget() derives a connected copy
 * and saves its key. A click then runs from the form's checks through the keyring to the server,
 * and the panel's settled signal marks the end. The store's metric loader is replaced by a
 * counter, which shows whether a new link refreshed the widget.
 */
#include "ui/panels/sections/DubShortenerPanel.h"

#include "services/connection/Keychain.h"
#include "services/connection/RemoteAPI.h"
#include "services/direct/DirectProvider.h"
#include "support/HttpsTestServer.h"
#include "support/OpenedPanel.h"
#include "support/TestStore.h"
#include "ui/theme/Theme.h"

#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Each refresh the store asks for, counted instead of read.
QCoro::Task<RemoteValue> dubPanelRefresh(int *count)
{
    // The pointer is a parameter and so is copied into the coroutine's frame; nothing here depends
    // on the loader's lambda staying alive.
    ++*count;
    co_return RemoteValue {};
}

} // namespace

class DubShortenerPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.isListening()); }

    // Qt Test runs this before each test function. The server outlives the tests, so its settings
    // have to return to a plain successful answer here.
    void init()
    {
        m_refreshes = 0;
        m_stalled.clear();
        m_stall = false;
        m_status = 200;
        m_shortLink = "https://dub.sh/hal"_ba;
        m_more.clear();
        // The handler reads the members when a request arrives, so a test can still change the
        // status, the link or the stalling after this point.
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &) {
            if (m_stall) {
                // The request stays open without an answer until a test writes to the kept socket
                // itself.
                m_stalled.append(&socket);
                return;
            }
            socket.write(HttpsTestServer::answer(m_status,
                                                 m_status == 200 ? "{\"shortLink\":\""_ba + m_shortLink
                                                         + "\""_ba + m_more + "}"_ba
                                                                 : "{\"error\":\"no\"}"_ba));
        });
        // Replacing the store destroys the previous test's one, which leaves m_store dangling
        // until it is set again below.
        m_test = std::make_unique<TestStore>();
        // Tests compare with a count taken before their click, so a refresh caused by adding the
        // widget does not disturb them.
        m_test->environment.loaders.metric = [this](DockWidget) { return dubPanelRefresh(&m_refreshes); };
        m_store = &m_test->create();
        m_store->add(u"dubShortener"_s);
        m_widget = m_store->widgets().constLast();
    }

    // The button asks just for some text that is not white space: " x" is no web address and still
    // enables it. Whether the address is usable is judged on the click.
    void enablesTheButtonForADestination()
    {
        DubShortenerPanel panel(m_widget, *m_store);
        QCOMPARE(button(panel).text(), u"Create Link"_s);
        QVERIFY(!button(panel).isEnabled());
        field(panel, u"Destination URL"_s).setText(u"  \n\t"_s);
        QVERIFY(!button(panel).isEnabled());
        field(panel, u"Destination URL"_s).setText(u" x"_s);
        QVERIFY(button(panel).isEnabled());
    }

    // The title reads as the other panel forms' titles do: body text, semibold.
    void titleIsAHeadline()
    {
        DubShortenerPanel panel(m_widget, *m_store);
        const QLabel *title = nullptr;
        for (const QLabel *label : panel.findChildren<QLabel *>()) {
            if (label->text() == u"Create a short link"_s) {
                title = label;
            }
        }
        QVERIFY(title);
        // QFontInfo reports the size of the font really in use, while the weight is read from the
        // font asked for, so the test does not need a semibold face to be installed.
        QCOMPARE(QFontInfo(title->font()).pixelSize(), 13);
        QCOMPARE(title->font().weight(), QFont::DemiBold);
    }

    void asksForAConnectionFirst()
    {
        DubShortenerPanel panel(m_widget, *m_store);
        panel.setHosts(hosts());
        // The server's list of requests grows over the whole run, so the test compares sizes
        // instead of expecting an empty list.
        const qsizetype before = m_server.requests().size();
        field(panel, u"Destination URL"_s).setText(u"https://a.io"_s);
        button(panel).click();
        QCOMPARE(panel.error(), u"Connect your Dub account first."_s);
        QVERIFY(!panel.isCreating());
        // Gives a request sent by mistake the time to reach the server before the count is
        // compared.
        QTest::qWait(50);
        QCOMPARE(m_server.requests().size(), before);
        // The form's own checks come first.
        field(panel, u"Destination URL"_s).setText(u"ftp://a.io"_s);
        button(panel).click();
        QCOMPARE(panel.error(),
                 u"Enter a complete HTTP or HTTPS destination without embedded credentials."_s);
    }

    void createsALinkAndCopiesIt()
    {
        DubShortenerPanel panel(connectedWidget(), *m_store);
        panel.setHosts(hosts());
        const int before = m_refreshes;
        field(panel, u"Destination URL"_s).setText(u"https://a.io/page"_s);
        // The spy is set up before the click so that the signal cannot be missed.
        QSignalSpy settled(&panel, &DubShortenerPanel::settled);
        button(panel).click();
        // Checked without returning to the event loop: the click itself has to switch the panel to
        // its busy state, which also keeps a second click from creating another link.
        QVERIFY(panel.isCreating());
        QCOMPARE(button(panel).text(), u"Creating\u2026"_s);
        QVERIFY(!button(panel).isEnabled());
        QVERIFY(settled.wait(5000));
        QCOMPARE(panel.error(), QString());
        QCOMPARE(panel.result(), std::optional<QUrl>(QUrl(u"https://dub.sh/hal"_s)));
        QCOMPARE(button(panel).text(), u"Create Link"_s);
        QVERIFY(button(panel).isEnabled());
        // The refresh may come after settled, hence the retry; a second refresh already counted by
        // then would fail the comparison.
        QTRY_COMPARE(m_refreshes, before + 1);
        QCOMPARE(m_server.requests().constLast().headers.value("authorization"), "Bearer dub_key"_ba);

        // A known old text makes sure that the link found later was put there by the Copy button.
        QGuiApplication::clipboard()->setText(u"old"_s);
        QPushButton *copyButton = nullptr;
        for (QPushButton *candidate : panel.findChildren<QPushButton *>()) {
            if (candidate->text() == u"Copy"_s) {
                copyButton = candidate;
            }
        }
        // The panel is never shown in this test, so isVisible() would be false; isVisibleTo()
        // tells whether the button would appear along with the panel.
        QVERIFY(copyButton && copyButton->isVisibleTo(&panel));
        copyButton->click();
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        // Plain text is the sole format, so a paste into a rich text editor or a file manager gets
        // the same characters and no URL or HTML form.
        QCOMPARE(copied->formats(), QStringList { u"text/plain"_s });
        QCOMPARE(copied->text(), u"https://dub.sh/hal"_s);

        // A later refusal keeps the link on show beside its message.
        field(panel, u"Custom key (optional)"_s).setText(u"a.b"_s);
        button(panel).click();
        // Compared right after the click: a key with a dot is refused by the form itself, with no
        // answer to wait for.
        QCOMPARE(panel.error(), u"Use letters, digits, dashes, underscores or slashes in the custom key."_s);
        QVERIFY(panel.result().has_value());
    }

    // The link reads and pastes as Dub wrote it: an escape stays an escape.
    void keepsTheLinksEscapes()
    {
        // QUrl's default string form would turn %20 into a space and show "a b", so this link
        // tells the two forms apart.
        m_shortLink = "https://dub.sh/a%20b"_ba;
        DubShortenerPanel panel(connectedWidget(), *m_store);
        panel.setHosts(hosts());
        field(panel, u"Destination URL"_s).setText(u"https://a.io/page"_s);
        QSignalSpy settled(&panel, &DubShortenerPanel::settled);
        button(panel).click();
        QVERIFY(settled.wait(5000));
        QCOMPARE(panel.error(), QString());
        QLabel *shown = nullptr;
        for (QLabel *label : panel.findChildren<QLabel *>()) {
            if (label->text().startsWith(u"https://"_s)) {
                shown = label;
            }
        }
        QVERIFY(shown);
        QCOMPARE(shown->text(), u"https://dub.sh/a%20b"_s);
        for (QPushButton *candidate : panel.findChildren<QPushButton *>()) {
            if (candidate->text() == u"Copy"_s) {
                candidate->click();
            }
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), u"https://dub.sh/a%20b"_s);
    }

    // A keyring that does not answer (locked and asking to be unlocked, or hung) holds up
    // nothing: the click returns at once, the panel says it is creating and the dock goes on;
    // the link comes once the keyring answers.
    void aKeyringThatDoesNotAnswerHoldsNothingUp()
    {
        DubShortenerPanel panel(connectedWidget(), *m_store);
        panel.setHosts(hosts());
        field(panel, u"Destination URL"_s).setText(u"https://a.io/page"_s);
        QSignalSpy settled(&panel, &DubShortenerPanel::settled);
        // Held back after connectedWidget() has saved the key, because that helper waits for its
        // save to finish.
        m_test->credentials.hold();
        const qsizetype before = m_server.requests().size();
        button(panel).click();
        QVERIFY(panel.isCreating());
        QCOMPARE(button(panel).text(), u"Creating\u2026"_s);
        // The click has returned before the keyring is asked, so the waiting read is polled for.
        QTRY_COMPARE(m_test->credentials.waiting(), 1);
        bool ticked = false;
        // A zero timer fires when the event loop gets a turn, which shows that the main thread is
        // free while the key is outstanding.
        QTimer::singleShot(0, &panel, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY(panel.isCreating());
        // The key goes into the authorization header, so no request may leave before the keyring
        // has answered.
        QCOMPARE(m_server.requests().size(), before);

        m_test->credentials.release();
        QVERIFY(settled.wait(5000));
        QCOMPARE(panel.result(), std::optional<QUrl>(QUrl(u"https://dub.sh/hal"_s)));
    }

    // An answer of megabytes (Dub may send the link with much else) is received, parsed and
    // checked on the service thread: the main thread's session carries none of it, and only the
    // link comes back.
    void aLargeAnswerIsReadOffTheMainThread()
    {
        QByteArray others;
        while (others.size() < 4'900'000) {
            // Each entry starts with a comma and takes the length so far as its id: link_0 first,
            // then link_37, as the first entry is 37 bytes long. mid(1) below drops the leading
            // comma so that the array is valid JSON.
            others += ",{\"id\":\"link_"_ba + QByteArray::number(others.size())
                + "\",\"url\":\"https://a.io\"}"_ba;
        }
        m_more = ",\"links\":["_ba + others.mid(1) + "]"_ba;
        // The spy watches the main thread's network manager from before the click; a reply
        // finished through it would raise the count above 0.
        QSignalSpy mainThreadAnswers(&RemoteAPI::session(), &QNetworkAccessManager::finished);
        DubShortenerPanel panel(connectedWidget(), *m_store);
        panel.setHosts(hosts());
        field(panel, u"Destination URL"_s).setText(u"https://a.io/page"_s);
        QSignalSpy settled(&panel, &DubShortenerPanel::settled);
        button(panel).click();
        QVERIFY(settled.wait(30000));
        QCOMPARE(panel.error(), QString());
        QCOMPARE(panel.result(), std::optional<QUrl>(QUrl(u"https://dub.sh/hal"_s)));
        QCOMPARE(mainThreadAnswers.count(), 0);
    }

    void appendsTheAdviceToAFailure()
    {
        m_status = 500;
        DubShortenerPanel panel(connectedWidget(), *m_store);
        panel.setHosts(hosts());
        const int before = m_refreshes;
        field(panel, u"Destination URL"_s).setText(u"https://a.io"_s);
        QSignalSpy settled(&panel, &DubShortenerPanel::settled);
        button(panel).click();
        QVERIFY(settled.wait(5000));
        // Just the ending is compared, as the words before it depend on the failure.
        QVERIFY(panel.error().endsWith(
            u". Check your Dub links before retrying if the request was interrupted."_s));
        QVERIFY(!panel.result());
        // Leaves time for a late refresh, since a failed creation must not cause one.
        QTest::qWait(20);
        QCOMPARE(m_refreshes, before);
    }

    // The panel may close while Dub still works on the link; the widget is refreshed all the same.
    void outlivesItsPanel()
    {
        m_stall = true;
        const DockWidget widget = connectedWidget();
        auto panel = std::make_unique<DubShortenerPanel>(widget, *m_store);
        panel->setHosts(hosts());
        const int before = m_refreshes;
        field(*panel, u"Destination URL"_s).setText(u"https://a.io"_s);
        button(*panel).click();
        // The panel may go once the server holds the request; destroyed earlier, it would test a
        // request that had not been sent yet.
        QTRY_COMPARE(m_stalled.size(), 1);
        panel.reset();
        // Answers the kept socket directly, as the handler has already returned for this request.
        m_stalled.constFirst()->write(
            HttpsTestServer::answer(200, "{\"shortLink\":\"https://dub.sh/late\"}"_ba));
        QTRY_COMPARE(m_refreshes, before + 1);
    }

    // A Dub links widget's panel shows the form above its details.
    void appearsInTheWidgetPanel()
    {
        const OpenedPanel opened(u"dubShortener"_s);
        QVERIFY(opened.panel->findChild<DubShortenerPanel *>());
        // Another widget kind with Dub in its name serves as the counterexample: the form belongs
        // to the one kind, not to the service.
        const OpenedPanel other(u"analyticsDubOverview"_s);
        QVERIFY(!other.panel->findChild<DubShortenerPanel *>());
    }

private:
    DirectHosts hosts() const
    {
        DirectHosts result;
        // The path is stripped so that the host is a bare scheme, address and port.
        result.dub = m_server.url(QString()).toString(QUrl::RemovePath);
        return result;
    }
    // The widget saved as connected, with its key in the store's keyring.
    DockWidget connectedWidget()
    {
        // Works on a copy, so m_widget stays unconnected. The key is saved last, under the account
        // worked out from the configured widget; that is the widget the panel receives, so both
        // sides arrive at the same account.
        DockWidget widget = m_widget;
        widget.options.insert(u"connectionMode"_s, u"native"_s);
        widget = DirectProvider(DirectProvider::dub).configured(widget, hosts());
        // waitFor() runs an event loop until the save is done, so a caller can click straight
        // away.
        QCoro::waitFor(m_store->keychain().save(u"dub_key"_s, Keychain::account(widget)));
        return widget;
    }
    // Found by not being Copy, because its own caption changes between "Create Link" and
    // "Creating…". A further button in the panel could be returned here by mistake.
    static QPushButton &button(const DubShortenerPanel &panel)
    {
        for (QPushButton *candidate : panel.findChildren<QPushButton *>()) {
            if (candidate->text() != u"Copy"_s) {
                return *candidate;
            }
        }
        qFatal("no create button");
    }
    static QLineEdit &field(const DubShortenerPanel &panel, const QString &placeholder)
    {
        for (QLineEdit *candidate : panel.findChildren<QLineEdit *>()) {
            if (candidate->placeholderText() == placeholder) {
                return *candidate;
            }
        }
        // qFatal() ends the program, so a renamed placeholder stops the whole run and not just one
        // test.
        qFatal("no field");
    }

    HttpsTestServer m_server;
    std::unique_ptr<TestStore> m_test;
    // Belongs to m_test and is valid for as long as that store lives.
    AppStore *m_store = nullptr;
    DockWidget m_widget;
    int m_refreshes = 0;
    int m_status = 200;
    QByteArray m_shortLink;
    // Further members of a successful answer, each with its leading comma.
    QByteArray m_more;
    bool m_stall = false;
    // Sockets of the requests left unanswered while m_stall is set, in order of arrival; the list
    // does not own them.
    QList<QSslSocket *> m_stalled;
};

QTEST_MAIN(DubShortenerPanelTest)
#include "DubShortenerPanelTest.moc"
