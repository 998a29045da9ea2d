/*
 * Drives the search panel through a real WidgetPanel with simulated clicks and key presses, once
 * as a web search and once as a file search. OpenedSearch builds a store with one search widget
 * and opens its panel; the tests then read the section's labels, rows and spinner. What would
 * leave the program is caught on the way: https addresses by SearchLinkRecorder, file openings by
 * RecordingOpener. Both have to be in place before the click or key press that starts a search.
 */
#include "ui/panels/sections/SearchSection.h"

#include "support/Files.h"
#include "support/NoDesktopOpener.h"
#include "support/PaintRecorder.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/FileSearch.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/theme/Spinner.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Records the web addresses handed to the desktop instead of opening them.
class SearchLinkRecorder : public QObject
{
    Q_OBJECT

public:
    // The handler holds for the whole process and is called by name, so record has to stay a slot
    // that takes one QUrl.
    SearchLinkRecorder() { QDesktopServices::setUrlHandler(u"https"_s, this, "record"); }
    ~SearchLinkRecorder() override { QDesktopServices::unsetUrlHandler(u"https"_s); }

    QList<QUrl> opened;

public Q_SLOTS:
    void record(const QUrl &url) { opened.append(url); }
};

// A store with one widget of the given kind and the panel opened on it. Members go in reverse
// order, so the panel is destroyed while the store it was given still exists.
struct OpenedSearch
{
    TestStore t;
    RecordingOpener opener;
    std::unique_ptr<WidgetPanel> panel;

    explicit OpenedSearch(const QString &kind)
    {
        t.environment.opener = &opener;
        AppStore &store = t.create();
        store.add(kind);
        const DockWidget widget = store.widgets().constLast();
        panel = std::make_unique<WidgetPanel>(widget.id, store, widget);
    }

    // Needs a kind whose panel content is a SearchSection, since the cast gives null for anything
    // else.
    SearchSection &section() const { return *qobject_cast<SearchSection *>(panel->content()); }
};

} // namespace

class SearchSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void webQueryStaysOneParameter_data()
    {
        QTest::addColumn<QString>("text");
        // Left unescaped, q=a b&c=d would read as two items, q and c.
        QTest::newRow("reserved characters") << u"a b&c=d"_s;
        // Left unescaped, the hash would start the fragment and cut the text off after c++.
        QTest::newRow("plus and hash") << u"c++ #1 100%"_s;
        QTest::newRow("only spaces") << u"   "_s;
        QTest::newRow("accents") << u"crème brûlée"_s;
    }
    void webQueryStaysOneParameter()
    {
        QFETCH(QString, text);
        const QUrl address = SearchSection::webAddress(text);
        QCOMPARE(address.scheme(), u"https"_s);
        QCOMPARE(address.path(), u"/"_s);
        const QUrlQuery query(address);
        // A count of one shows that no separator leaked out of the text; the decoded value then
        // shows that nothing was changed or trimmed, the three spaces included.
        QCOMPARE(query.queryItems().size(), 1);
        QCOMPARE(query.queryItemValue(u"q"_s, QUrl::FullyDecoded), text);
    }

    void webVariantOpensEngine()
    {
        SearchLinkRecorder links;
        OpenedSearch opened(u"webSearch"_s);
        SearchSection &section = opened.section();
        QVERIFY(section.isWeb());
        QCOMPARE(section.field()->placeholderText(), u"Search the web"_s);
        QCOMPARE(section.searchButton()->text(), u"Search DuckDuckGo"_s);

        // The field is still empty here, and a search without text hands no address to the
        // desktop.
        QTest::mouseClick(section.searchButton(), Qt::LeftButton);
        QVERIFY(links.opened.isEmpty());
        section.field()->setText(u"a b&c=d"_s);
        QTest::keyClick(section.field(), Qt::Key_Return);
        QCOMPARE(links.opened.size(), 1);
        QCOMPARE(QUrlQuery(links.opened.constFirst()).queryItemValue(u"q"_s, QUrl::FullyDecoded),
                 u"a b&c=d"_s);
        QCOMPARE(section.field()->text(), u"a b&c=d"_s);
    }

    // With no browser the desktop can hand the search to, the panel says so.
    void aSearchTheDesktopCannotOpenIsTold()
    {
        const NoDesktopOpener noOpener;
        OpenedSearch opened(u"webSearch"_s);
        SearchSection &section = opened.section();
        section.field()->setText(u"weather"_s);
        QTest::keyClick(section.field(), Qt::Key_Return);
        // The failure is reported through the store's error, not through a label of the section.
        QCOMPARE(opened.t.store->error(), std::optional(WebBrowser::unopenedSentence()));
    }

    void fileVariantSearchesHome()
    {
        QTemporaryDir home;
        for (int i = 0; i < 250; ++i) {
            // Padding to three digits gives budget 000.txt to budget 249.txt, so order by name is
            // order by number and the first row is known.
            QVERIFY(writeFile(home.filePath(QString("Notes/budget %1.txt").arg(i, 3, 10, QChar('0'))), "x"));
        }
        // Set before the panel is built, so that the search runs in the temporary folder.
        qputenv("HOME", home.path().toUtf8());
        OpenedSearch opened(u"finderSearch"_s);
        SearchSection &section = opened.section();
        QVERIFY(!section.isWeb());
        QCOMPARE(section.field()->placeholderText(), u"Search files by name"_s);
        QCOMPARE(section.searchButton()->text(), u"Search Files"_s);

        section.field()->setText(u" \t"_s);
        QTest::mouseClick(section.searchButton(), Qt::LeftButton);
        QCOMPARE(section.messageLabel()->text(), u"Enter a filename."_s);

        // Children of a hidden window are never visible, so the spinner checks mean something only
        // once the panel is shown.
        opened.panel->show();
        QVERIFY(!section.spinner()->isVisible());
        section.field()->setText(u"budget"_s);
        QTest::keyClick(section.field(), Qt::Key_Return);
        // A small spinner while the search gathers, turning only then.
        QVERIFY(section.search()->isLoading());
        QVERIFY(section.spinner()->isVisible());
        QVERIFY(section.spinner()->isTurning());
        QCOMPARE(section.spinner()->size(), QSize(16, 16));
        QTRY_VERIFY(!section.search()->isLoading());
        QVERIFY(!section.spinner()->isVisible());
        QVERIFY(!section.spinner()->isTurning());
        // All 250 files match, yet the rows stop at 100 and the message names that limit.
        QCOMPARE(section.rows().size(), 100);
        QCOMPARE(section.messageLabel()->text(), u"Showing up to 100 results"_s);
        QCOMPARE(QFontInfo(section.messageLabel()->font()).pixelSize(), 10);

        // Each file's name over the folder that holds it, in the desktop's second caption style.
        QWidget &row = *section.rows().constFirst();
        // Painting the row into the recorder gives its texts in drawing order: the name first, the
        // folder second.
        PaintRecorder recorder(row.size());
        row.render(&recorder);
        QCOMPARE(recorder.texts().size(), 2);
        QCOMPARE(recorder.texts().constFirst(), u"budget 000.txt"_s);
        QCOMPARE(QFontInfo(recorder.marks().at(0).font).pixelSize(), 13);
        QCOMPARE(QFontInfo(recorder.marks().at(1).font).pixelSize(), 10);
        QCOMPARE(recorder.marks().at(1).font.letterSpacing(), 0.0);

        QTest::mouseClick(section.rows().constFirst(), Qt::LeftButton);
        QCOMPARE(opened.opener.requests, QStringList { "openFile " + home.filePath("Notes/budget 000.txt") });
    }
};

QTEST_MAIN(SearchSectionTest)
#include "SearchSectionTest.moc"
