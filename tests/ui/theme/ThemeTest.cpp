/*
 * Pins the theme's figures and choices: how colour text is parsed, the sizes, weights and letter
 * spacing of its fonts, the families behind its faces, and what counts as light or dark. Where a
 * test has a companion ending in _data, that one fills a table and Qt Test runs the test once for
 * each row. Font results are read in three ways: from the QFont asked for, from QFontInfo for the
 * font really found, and from a PaintRecorder for the font that reached the painter. The family
 * checks need the named fonts installed.
 */
#include "ui/theme/Theme.h"

#include "support/PaintRecorder.h"
#include "ui/dock/DockSurface.h"
#include "ui/theme/Appearance.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTest>

// The test tables carry these enums as QVariants, which needs them known to the meta-type system.
Q_DECLARE_METATYPE(Theme::NamedStyle)
Q_DECLARE_METATYPE(Theme::TextSize)
Q_DECLARE_METATYPE(Theme::TextWeight)
Q_DECLARE_METATYPE(Theme::TextFace)
Q_DECLARE_METATYPE(ColorScheme)

class ThemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromHex_data();
    void fromHex();
    void typeScale_data();
    void typeScale();
    void namedStyles_data();
    void namedStyles();
    void facesComeFromTheirFonts_data();
    void facesComeFromTheirFonts();
    void digitsOfOneWidth_data();
    void digitsOfOneWidth();
    void surface();
    void dockTone_data();
    void dockTone();
    void treatment();
    void schemes();
};

// The rows fix a numeric reading: the text is one hexadecimal number whose low 24 bits are the
// colour, and text that gives no such number yields the fallback.
void ThemeTest::fromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    // The same colour is the fallback and the value of the first three rows, so those rows alone
    // do not tell parsing from falling back; the later rows with other colours do.
    const QColor fallback(0x00, 0xA8, 0xFF);
    QTest::newRow("with number sign") << "#00A8FF" << fallback;
    QTest::newRow("lower case") << "00a8ff" << fallback;
    QTest::newRow("blanks and a line break around") << "  #00A8FF \n" << fallback;
    QTest::newRow("empty") << "" << fallback;
    // The x is not taken as a number prefix; otherwise this would be 0x12, a very dark blue.
    QTest::newRow("x inside") << "0x12" << fallback;
    QTest::newRow("hyphen inside") << "#12-34" << fallback;
    QTest::newRow("no hex digits") << "zz" << fallback;
    // Seventeen significant digits need more than 64 bits, so the number does not fit and the
    // fallback is used.
    QTest::newRow("seventeen digits") << "1234567890abcdef1" << fallback;
    // Read as 0x000FFF: red 0, green 0x0F = 15, blue 0xFF = 255. The web's short form would have
    // given white.
    QTest::newRow("three digits are not expanded") << "#FFF" << QColor(0, 15, 255);
    QTest::newRow("eight digits drop the first two") << "AABBCCDD" << QColor(0xBB, 0xCC, 0xDD);
    // Eighteen digits, yet the value is 1, so it is the size of the number that counts and not the
    // length of the text.
    QTest::newRow("leading zeros are not significant") << "000000000000000001" << QColor(0, 0, 1);
    QTest::newRow("red") << "#ff0000" << QColor(255, 0, 0);
}

void ThemeTest::fromHex()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const QColor parsed = ThemeColor::fromHex(text);
    // Compared as 8-bit channels with alpha, so the parsed colour must be fully opaque too.
    QCOMPARE(parsed.rgba(), color.rgba());
}

// Tracking falls as the size grows: small text is spread, body and heading are left alone, and
// larger text is drawn closer together.
void ThemeTest::typeScale_data()
{
    QTest::addColumn<Theme::TextSize>("size");
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("tracking");
    QTest::newRow("micro") << Theme::TextSize::micro << 9.0 << 0.3;
    QTest::newRow("caption") << Theme::TextSize::caption << 11.0 << 0.2;
    QTest::newRow("body") << Theme::TextSize::body << 13.0 << 0.0;
    QTest::newRow("heading") << Theme::TextSize::heading << 16.0 << 0.0;
    QTest::newRow("title") << Theme::TextSize::title << 20.0 << -0.2;
    QTest::newRow("largeTitle") << Theme::TextSize::largeTitle << 26.0 << -0.4;
    QTest::newRow("display") << Theme::TextSize::display << 34.0 << -0.6;
    QTest::newRow("hero") << Theme::TextSize::hero << 44.0 << -0.9;
    QTest::newRow("giant") << Theme::TextSize::giant << 60.0 << -1.2;
}

void ThemeTest::typeScale()
{
    QFETCH(Theme::TextSize, size);
    QFETCH(double, points);
    QFETCH(double, tracking);
    // Theme::font() gives the size and weight alone; the letter spacing comes in with
    // Theme::textFont() below. A caller that picks the wrong one gets text of another width.
    const QFont plain = Theme::font(size, Theme::TextWeight::bold, Theme::TextFace::standard);
    // The scale's points are set as pixels, so body's 13.0 must come out as 13 pixels whatever the
    // screen's resolution.
    QCOMPARE(plain.pixelSize(), int(points));
    QCOMPARE(plain.weight(), QFont::Bold);
    QCOMPARE(plain.letterSpacing(), 0.0);
    const QFont tracked = Theme::textFont(size, Theme::TextWeight::bold, Theme::TextFace::standard);
    // Absolute spacing adds a number of pixels between letters; a percentage would make the same
    // figure mean something else. The value is stored in steps: -0.2 is -12.8 sixty-fourths, so it
    // is kept as a nearby whole step and cannot match exactly.
    QCOMPARE(tracked.letterSpacingType(), QFont::AbsoluteSpacing);
    // Fonts keep letter spacing in 64ths of a pixel.
    QVERIFY(qAbs(tracked.letterSpacing() - tracking) < 1.0 / 64);
}

// Each style is paired with a step of the type scale that has another pixel size, such as 26 for
// the large title against 9 for micro. If the two were taken for one another because their numbers
// agree, the size would show it. A new row must keep that difference.
void ThemeTest::namedStyles_data()
{
    QTest::addColumn<Theme::NamedStyle>("style");
    QTest::addColumn<Theme::TextSize>("sameOrdinal");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("weight");
    QTest::newRow("large title") << Theme::NamedStyle::largeTitle << Theme::TextSize::micro << 26
                                 << int(QFont::Normal);
    QTest::newRow("title 2") << Theme::NamedStyle::title2 << Theme::TextSize::caption << 17
                             << int(QFont::Normal);
    QTest::newRow("title 3") << Theme::NamedStyle::title3 << Theme::TextSize::body << 15
                             << int(QFont::Normal);
    QTest::newRow("headline") << Theme::NamedStyle::headline << Theme::TextSize::heading << 13
                              << int(QFont::DemiBold);
    QTest::newRow("caption") << Theme::NamedStyle::caption << Theme::TextSize::title << 10
                             << int(QFont::Normal);
    QTest::newRow("caption 2") << Theme::NamedStyle::caption2 << Theme::TextSize::largeTitle << 10
                               << int(QFont::Normal);
}

// The desktop's named styles at their sizes and weights, without the type scale's letter spacing,
// also when drawn through a text style right after the type scale's step of the same number.
void ThemeTest::namedStyles()
{
    QFETCH(Theme::NamedStyle, style);
    QFETCH(Theme::TextSize, sameOrdinal);
    QFETCH(int, pixels);
    QFETCH(int, weight);
    const QFont font = Theme::font(style);
    // QFontInfo tells the size of the font found, whichever unit the style was set in.
    QCOMPARE(QFontInfo(font).pixelSize(), pixels);
    QCOMPARE(int(font.weight()), weight);
    QCOMPARE(font.letterSpacing(), 0.0);

    PaintRecorder recorder(QSize(400, 100));
    {
        // The inner block ends the painter before the recorder's marks are read.
        QPainter painter(&recorder);
        // The order matters: the step is drawn first, so that anything it leaves behind could
        // affect the named style drawn next.
        TextStyle { sameOrdinal }.drawLine(painter, QRectF(0, 0, 400, 50), QStringLiteral("step"), Qt::black);
        TextStyle::of(style).drawLine(painter, QRectF(0, 50, 400, 50), QStringLiteral("named"), Qt::black);
    }
    // One mark for each line of text, in the order drawn: the step at 0 and the named style at 1.
    QCOMPARE(recorder.marks().size(), 2);
    QCOMPARE(QFontInfo(recorder.marks().at(0).font).pixelSize(), int(Theme::pointSize(sameOrdinal)));
    const QFont drawn = recorder.marks().at(1).font;
    QCOMPARE(QFontInfo(drawn).pixelSize(), pixels);
    QCOMPARE(int(drawn.weight()), weight);
    QCOMPARE(drawn.letterSpacing(), 0.0);
}

void ThemeTest::facesComeFromTheirFonts_data()
{
    QTest::addColumn<Theme::TextFace>("face");
    QTest::addColumn<QString>("family");
    QTest::newRow("standard") << Theme::TextFace::standard << "Inter";
    // Numeric and rounded share one family, so a change of that font touches both faces.
    QTest::newRow("numeric") << Theme::TextFace::numeric << "NanumSquareRound";
    QTest::newRow("rounded") << Theme::TextFace::rounded << "NanumSquareRound";
    QTest::newRow("mono") << Theme::TextFace::mono << "JetBrains Mono";
}

void ThemeTest::facesComeFromTheirFonts()
{
    QFETCH(Theme::TextFace, face);
    QFETCH(QString, family);
    // The installed font answers, not a fallback.
    const QFontInfo info(Theme::font(Theme::TextSize::body, Theme::TextWeight::regular, face));
    QCOMPARE(info.family(), family);
}

void ThemeTest::digitsOfOneWidth_data()
{
    QTest::addColumn<Theme::TextFace>("face");
    QTest::addColumn<Theme::TextSize>("size");
    QTest::addColumn<Theme::TextWeight>("weight");
    // Two faces, three sizes and two weights give twelve rows. The sizes are taken from both ends
    // and the middle of the scale, since letter spacing differs there: 0.3, -0.2 and -1.2.
    for (const auto face : { Theme::TextFace::numeric, Theme::TextFace::mono }) {
        for (const auto size : { Theme::TextSize::micro, Theme::TextSize::title, Theme::TextSize::giant }) {
            for (const auto weight : { Theme::TextWeight::regular, Theme::TextWeight::bold }) {
                QTest::addRow("face %d, %g pt, weight %d", int(face), Theme::pointSize(size), int(weight))
                    << face << size << weight;
            }
        }
    }
}

void ThemeTest::digitsOfOneWidth()
{
    QFETCH(Theme::TextFace, face);
    QFETCH(Theme::TextSize, size);
    QFETCH(Theme::TextWeight, weight);
    const QFontMetricsF metrics(Theme::textFont(size, weight, face));
    // Zero is the yardstick for the other nine digits.
    const double zero = metrics.horizontalAdvance(QStringLiteral("0"));
    for (char digit = '1'; digit <= '9'; ++digit) {
        QCOMPARE(metrics.horizontalAdvance(QString(QLatin1Char(digit))), zero);
    }
    // Whole times are measured as well, since kerning between neighbours can change a width even
    // where single digits agree. A clock going from 08:08 to 11:11 must not shift.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("11:11")),
             metrics.horizontalAdvance(QStringLiteral("08:08")));
}

// Two names are light and whatever else is dark. The match is exact, so "White" and "lightglass"
// are dark, as is an empty name.
void ThemeTest::surface()
{
    QVERIFY(Theme::surface("white") == Theme::Surface::light);
    QVERIFY(Theme::surface("lightGlass") == Theme::Surface::light);
    for (const char *style :
         { "black", "darkGlass", "transparent", "liquidGlass", "", "White", "lightglass" }) {
        QVERIFY(Theme::surface(QString::fromLatin1(style)) == Theme::Surface::dark);
    }
}

// In the rows with a surface of their own, the appearance is set against the expected tone: white
// on a dark desktop stays light, black on a light one stays dark. This shows that the style
// decides there and the desktop does not.
void ThemeTest::dockTone_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("solid");
    QTest::addColumn<ColorScheme>("appearance");
    QTest::addColumn<bool>("light");
    QTest::newRow("white") << "white" << false << ColorScheme::dark << true;
    QTest::newRow("light glass") << "lightGlass" << false << ColorScheme::dark << true;
    QTest::newRow("solid light glass") << "lightGlass" << true << ColorScheme::dark << true;
    QTest::newRow("dark glass in light mode") << "darkGlass" << false << ColorScheme::light << false;
    QTest::newRow("black") << "black" << false << ColorScheme::light << false;
    // Without a surface of its own the dock stands on the desktop, light or dark.
    QTest::newRow("transparent, light") << "transparent" << false << ColorScheme::light << true;
    QTest::newRow("transparent, dark") << "transparent" << false << ColorScheme::dark << false;
    // Solid gives the transparent dock a surface, so it no longer follows the light desktop and is
    // dark.
    QTest::newRow("solid transparent") << "transparent" << true << ColorScheme::light << false;
    QTest::newRow("unknown style") << "pastel" << false << ColorScheme::light << false;
}

void ThemeTest::dockTone()
{
    QFETCH(QString, style);
    QFETCH(bool, solid);
    QFETCH(ColorScheme, appearance);
    QFETCH(bool, light);
    // Both sides are reduced to light or not, so the row's bool can be compared.
    QCOMPARE(DockSurface::tone(style, solid, appearance) == Theme::Surface::light, light);
}

void ThemeTest::treatment()
{
    QCOMPARE(Theme::SurfaceTreatment::of(false, false), (Theme::SurfaceTreatment { false, 0.7, 0.18 }));
    QCOMPARE(Theme::SurfaceTreatment::of(true, false), (Theme::SurfaceTreatment { true, 0.7, 0.35 }));
    QCOMPARE(Theme::SurfaceTreatment::of(false, true), (Theme::SurfaceTreatment { true, 1.5, 0.9 }));
    QCOMPARE(Theme::SurfaceTreatment::of(true, true), (Theme::SurfaceTreatment { true, 1.5, 0.9 }));
}

void ThemeTest::schemes()
{
    // A palette must tell its scheme back, since code that holds only a widget's palette can then
    // find out which scheme it is drawn in.
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        QVERIFY(Theme::scheme(Theme::palette(scheme)) == scheme);
    }
    QCOMPARE(ThemeColor::canvas().resolve(ColorScheme::dark), QColor::fromRgbF(0.16f, 0.16f, 0.175f));
    QCOMPARE(ThemeColor::canvas().resolve(ColorScheme::light), QColor::fromRgbF(0.96f, 0.96f, 0.975f));
    QCOMPARE(ThemeColor::electric().resolve(ColorScheme::dark), QColor::fromRgbF(0, 0.48f, 1));

    // The configuration's choice wins; "system" and anything else follow the desktop.
    QVERIFY(Appearance::scheme("dark", ColorScheme::light) == ColorScheme::dark);
    QVERIFY(Appearance::scheme("light", ColorScheme::dark) == ColorScheme::light);
    QVERIFY(Appearance::scheme("system", ColorScheme::dark) == ColorScheme::dark);
    // The capital makes this an unknown word, so the desktop's light scheme is used and not dark.
    QVERIFY(Appearance::scheme("Dark", ColorScheme::light) == ColorScheme::light);
    QVERIFY(!Theme::appIcon().isNull());
}

QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
