// Started with font settings that list DejaVu alone (CTest names them in FONTCONFIG_FILE): the
// program's symbols still draw, from the icon font's own file.

#include "ui/theme/SymbolCatalog.h"

#include <QFontDatabase>
#include <QTest>

using namespace Qt::StringLiterals;

class SymbolFontTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Else the test would show nothing: the settings must leave the icon font out.
        QVERIFY2(!QFontDatabase::families().contains(u"Material Icons"_s),
                 "the font settings list the icon font; FONTCONFIG_FILE names the wrong ones");
        QVERIFY(!QFontDatabase::families().isEmpty());
    }

    void symbolsDrawWithoutTheFontListed_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("the command bar's magnifying glass") << u"magnifyingglass"_s;
        QTest::newRow("the dock's add button") << u"plus"_s;
        QTest::newRow("a clock tile's icon") << u"clock.fill"_s;
        QTest::newRow("the Wi-Fi toggle") << u"wifi"_s;
    }

    void symbolsDrawWithoutTheFontListed()
    {
        QFETCH(QString, symbol);
        const QImage picture = SymbolCatalog::shared().render(symbol, 48, Qt::black);
        QVERIFY(!picture.isNull());
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                ink += qAlpha(picture.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        // A glyph covers a good part of its box; a blank one none of it.
        QVERIFY2(ink > 48 * 48 / 20, qPrintable(QString::number(ink)));
    }
};

QTEST_MAIN(SymbolFontTest)
#include "SymbolFontTest.moc"
