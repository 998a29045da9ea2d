// Started with font settings that list the icon font's web copies (CTest names them in
// FONTCONFIG_FILE), as the system's do: the symbols are still drawn from the TrueType file, mapped,
// so that only the pages of the glyphs drawn take memory and those are shared with every other
// program; a web copy is unpacked whole into the program's own memory.

#include "ui/theme/SymbolCatalog.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class SymbolFontFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void symbolsAreDrawnFromTheMappedFile()
    {
        // Else the test would show nothing: the copies must be there to be passed over. The font
        // list is not asked for before the first symbol, as the program does not ask for it.
        QVERIFY2(QFile::exists(u"/usr/share/fonts/woff/material-design-icons-iconfont/MaterialIcons-Regular.woff2"_s),
                 "the icon font's package installs its web copies");
        QVERIFY(!SymbolCatalog::shared().render(u"plus"_s, 48, Qt::black).isNull());
        QFile maps(u"/proc/self/maps"_s);
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("/MaterialIcons-Regular.ttf\n"));
        QVERIFY(!mapped.contains("/MaterialIcons-Regular.woff"));
    }
};

QTEST_MAIN(SymbolFontFileTest)
#include "SymbolFontFileTest.moc"
