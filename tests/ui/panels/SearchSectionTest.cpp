#include "ui/panels/sections/SearchSection.h"

#include "support/Files.h"
#include "support/NoDesktopOpener.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/FileSearch.h"
#include "ui/panels/sections/WebBrowser.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFile>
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
    SearchLinkRecorder() { QDesktopServices::setUrlHandler(u"https"_s, this, "record"); }
    ~SearchLinkRecorder() override { QDesktopServices::unsetUrlHandler(u"https"_s); }

    QList<QUrl> opened;

public Q_SLOTS:
    void record(const QUrl &url) { opened.append(url); }
};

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
        QTest::newRow("reserved characters") << u"a b&c=d"_s;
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
        QCOMPARE(opened.t.store->error(), std::optional(WebBrowser::unopenedSentence()));
    }

    void fileVariantSearchesHome()
    {
        QTemporaryDir home;
        for (int i = 0; i < 250; ++i) {
            QVERIFY(writeFile(home.filePath(QString("Notes/budget %1.txt").arg(i, 3, 10, QChar('0'))), "x"));
        }
        qputenv("HOME", home.path().toUtf8());
        OpenedSearch opened(u"finderSearch"_s);
        SearchSection &section = opened.section();
        QVERIFY(!section.isWeb());
        QCOMPARE(section.field()->placeholderText(), u"Search files by name"_s);
        QCOMPARE(section.searchButton()->text(), u"Search Files"_s);

        section.field()->setText(u" \t"_s);
        QTest::mouseClick(section.searchButton(), Qt::LeftButton);
        QCOMPARE(section.messageLabel()->text(), u"Enter a filename."_s);

        section.field()->setText(u"budget"_s);
        QTest::keyClick(section.field(), Qt::Key_Return);
        QTRY_VERIFY(!section.search()->isLoading());
        QCOMPARE(section.rows().size(), 100);
        opened.panel->show();
        QCOMPARE(section.messageLabel()->text(), u"Showing up to 100 results"_s);

        QTest::mouseClick(section.rows().constFirst(), Qt::LeftButton);
        QCOMPARE(opened.opener.requests, QStringList { "openFile " + home.filePath("Notes/budget 000.txt") });
    }
};

QTEST_MAIN(SearchSectionTest)
#include "SearchSectionTest.moc"
