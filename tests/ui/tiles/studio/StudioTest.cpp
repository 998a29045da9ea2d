/*
 * Checks the studio tile's symbols and the panel of six link buttons that opens addresses in the
 * browser. For the whole run one recording object takes the place of the desktop's handler for
 * three schemes, so a click on a button ends as an entry in its list. That list is shared by the
 * tests that open addresses, and each of them clears it before it starts. The remaining tests
 * measure the laid-out columns and read the painted opacity of a single button.
 */
#include "model/faces/StudioLinks.h"
#include "store/AppStore.h"
#include "support/Gaps.h"
#include "support/TestStore.h"
#include "ui/theme/Theme.h"
#include "ui/tiles/studio/StudioPanel.h"
#include "ui/tiles/studio/StudioTile.h"

#include <QDesktopServices>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the desktop's browser: writes down every address it is asked to open.
class RecordingBrowser : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

DockWidget widget(const QString &kind)
{
    return DockWidget { QUuid::createUuid(), kind, QString(), {} };
}

QStringList symbols(const QList<StudioAction> &actions)
{
    QStringList result;
    for (const StudioAction &action : actions) {
        result.append(action.symbol);
    }
    return result;
}

} // namespace

class StudioTest : public QObject
{
    Q_OBJECT

    RecordingBrowser m_browser;
    TestStore m_test;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tileSymbolsFollowTheKind_data();
    void tileSymbolsFollowTheKind();
    void everyLinkReachesTheBrowser_data();
    void everyLinkReachesTheBrowser();
    void onlyHttpsIsOpened();
    void columnsShareTheWidth();
    void aPressedLinkFadesWithoutAFillOfItsOwn();
};

void StudioTest::initTestCase()
{
    m_test.create();
    // The http and file schemes are caught as well as https, so an address that should have been
    // refused shows up in the list and never starts a program on the desktop.
    QDesktopServices::setUrlHandler("https", &m_browser, "open");
    QDesktopServices::setUrlHandler("http", &m_browser, "open");
    QDesktopServices::setUrlHandler("file", &m_browser, "open");
}

void StudioTest::cleanupTestCase()
{
    for (const char *scheme : { "https", "http", "file" }) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

void StudioTest::tileSymbolsFollowTheKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("symbols");
    const QStringList video { "square.grid.2x2", "play.rectangle",  "chart.bar",
                              "text.bubble",     "arrow.up.circle", "play.fill" };
    const QStringList messages { "house", "bell", "envelope", "doc.text", "bookmark", "chart.bar" };
    QTest::newRow("youtubeStudio") << "youtubeStudio" << video;
    QTest::newRow("xStudio") << "xStudio" << messages;
    // The kind is compared whole and with its capitals: a longer name that merely contains
    // "youtubeStudio", or one that starts with a capital Y, gets the other set of symbols.
    QTest::newRow("contains the video kind") << "myyoutubeStudio" << messages;
    QTest::newRow("other capitals") << "YoutubeStudio" << messages;
}

void StudioTest::tileSymbolsFollowTheKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, symbols);
    const StudioTile tile(widget(kind));
    // The fetched variable hides the helper of the same name, hence the leading colons.
    QCOMPARE(::symbols(tile.actions()), symbols);
}

void StudioTest::everyLinkReachesTheBrowser_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("paths");
    // An empty path means the address stops after the host. A trailing slash would make QUrl
    // report "/" and fail the row.
    QTest::newRow("youtubeStudio")
        << "youtubeStudio"
        << QStringList { "Dashboard", "Videos", "Analytics", "Comments", "Upload", "YouTube" }
        << QStringList { "", "/channel/UC/videos", "/channel/UC/analytics", "/channel/UC/comments", "/upload",
                         "" };
    QTest::newRow("xStudio") << "xStudio" << QStringList { "For You",  "Notifications", "Messages",
                                                           "Articles", "Bookmarks",     "Creator Studio" }
                             << QStringList { "/home",       "/notifications", "/messages",
                                              "/i/articles", "/i/bookmarks",   "/i/jf/creators/studio" };
}

void StudioTest::everyLinkReachesTheBrowser()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, paths);
    m_browser.opened.clear();
    StudioPanel panel(widget(kind), *m_test.store);
    panel.resize(360, 200);
    const QList<StudioLinkButton *> buttons = panel.buttons();
    // Stops here on a wrong count, since the loop below reads exactly six entries of the expected
    // paths.
    QCOMPARE(buttons.size(), 6);
    QStringList shown;
    for (StudioLinkButton *button : buttons) {
        shown.append(button->text());
        // The events go straight to the button, so the panel does not have to be shown for this
        // test.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(shown, titles);
    QCOMPARE(m_browser.opened.size(), 6);
    // Entries are matched by position: the first click must have opened the first path, and so on.
    for (int i = 0; i < 6; ++i) {
        const QUrl &url = m_browser.opened.at(i);
        QCOMPARE(url.scheme(), "https");
        QVERIFY(!url.host().isEmpty());
        QCOMPARE(url.path(), paths.at(i));
        QVERIFY(!url.hasQuery() && !url.hasFragment());
    }
    // The panel stays as it was.
    QCOMPARE(panel.buttons(), buttons);
}

void StudioTest::onlyHttpsIsOpened()
{
    m_browser.opened.clear();
    QVERIFY(!StudioPanel::open(*m_test.store, "http://x.com/home"));
    QVERIFY(!StudioPanel::open(*m_test.store, "file:///etc/passwd"));
    // QUrl turns a scheme into lower case, so this is refused only as long as the text is judged
    // as it was given.
    QVERIFY(!StudioPanel::open(*m_test.store, "HTTPS://x.com/home"));
    // The right scheme with no host after it is refused too.
    QVERIFY(!StudioPanel::open(*m_test.store, "https://"));
    QVERIFY(m_browser.opened.isEmpty());
    QVERIFY(StudioPanel::open(*m_test.store, "https://x.com/home"));
    QCOMPARE(m_browser.opened, QList { QUrl("https://x.com/home") });
}

void StudioTest::columnsShareTheWidth()
{
    StudioPanel panel(widget("xStudio"), *m_test.store);
    panel.resize(600, 200);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The columns stand the default spacing apart.
    const QList<StudioLinkButton *> buttons = panel.buttons();
    QCOMPARE(gapBetween(*buttons.at(0), *buttons.at(1), Qt::Horizontal), Theme::defaultSpacing);
    QCOMPARE(gapBetween(*buttons.at(1), *buttons.at(2), Qt::Horizontal), Theme::defaultSpacing);
    for (StudioLinkButton *button : buttons) {
        // Three columns share what two gaps leave. If the spacing were 9, that would be (600 - 18)
        // / 3 = 194. One pixel of tolerance covers a width that does not divide evenly.
        QVERIFY(qAbs(button->width() - (600 - 2 * Theme::defaultSpacing) / 3) <= 1);
    }
    panel.resize(40, 200);
    // Lets the layout requests posted by the resize run before the widths are read again.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    for (StudioLinkButton *button : panel.buttons()) {
        QVERIFY2(button->width() >= 10, qPrintable(QString::number(button->width())));
    }
}

void StudioTest::aPressedLinkFadesWithoutAFillOfItsOwn()
{
    StudioLinkButton button(StudioLinks::actions(u"xStudio"_s).first());
    button.resize(200, button.sizeHint().height());
    // Paints the button on a transparent image and returns the opacity of one pixel near its left
    // edge, halfway down. Leaving out the DrawWindowBackground flag matters: an opaque window
    // background would hide any difference between the two states.
    const auto cardAlpha = [&button] {
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Beside the centred symbol and title: only the card is drawn there.
        return qAlpha(image.pixel(4, image.height() / 2));
    };
    const int resting = cardAlpha();
    QVERIFY(resting > 0);
    button.setDown(true);
    const int pressed = cardAlpha();
    // Pressing must lower the card's opacity without removing it. A fill added for the pressed
    // state would push the value up instead.
    QVERIFY2(pressed > 0 && pressed < resting,
             qPrintable(QStringLiteral("%1 at rest, %2 pressed").arg(resting).arg(pressed)));
}

QTEST_MAIN(StudioTest)
#include "StudioTest.moc"
