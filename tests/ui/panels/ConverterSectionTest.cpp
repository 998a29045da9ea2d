/*
 * Opens the converter panel and checks its unit lists, its number reading and its result text
 * through the section's own fields. The tests choose a category or type an amount, then read the
 * result straight away, with no wait in between. Amounts are read by the rules of the C locale,
 * while results are written in the default locale, so tests that compare grouped or fractional
 * results set that locale before they open the panel. Currency is the exception among the
 * categories: it replaces the amount field and the result with a panel of its own.
 */
#include "ui/panels/sections/ConverterSection.h"

#include "support/OpenedPanel.h"
#include "ui/panels/sections/CurrencyConverterPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolImage.h"
#include "ui/theme/ThemeColor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

class ConverterSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row. The default locale belongs to the whole
    // process, so a locale set by one test would otherwise carry over into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void startsAtMetresToFeet()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        OpenedPanel opened(u"converter"_s);
        auto &section = opened.section<ConverterSection>();
        QCOMPARE(section.groupBox()->currentText(), u"Length"_s);
        QCOMPARE(section.amountField()->text(), u"1"_s);
        QCOMPARE(section.fromBox()->currentText(), u"m"_s);
        QCOMPARE(section.toBox()->currentText(), u"ft"_s);
        // 1 / 0.3048 is 3.2808398..., which is 3.280840 at six decimals; the trailing zero is
        // dropped.
        QCOMPARE(section.resultText(), u"3.28084 ft"_s);
        QVERIFY(!section.showsFailure());
        QVERIFY(section.resultLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!section.currencyPanel());
    }

    // Between the pickers, "arrow.right" is a picture in the text's colour: no button, nothing to
    // press or focus, not drawn as a disabled control.
    void theArrowIsAPlainPicture()
    {
        OpenedPanel opened(u"converter"_s);
        auto &section = opened.section<ConverterSection>();
        auto *arrow = section.findChild<SymbolImage *>(u"arrow"_s);
        QVERIFY(arrow);
        QCOMPARE(arrow->symbol(), u"arrow.right"_s);
        QVERIFY(!qobject_cast<QAbstractButton *>(arrow));
        QCOMPARE(arrow->focusPolicy(), Qt::NoFocus);
        QVERIFY(arrow->isEnabled());
        // Twice the widget's size at a pixel ratio of 2, so the arrow is drawn at double density
        // and leaves more fully covered pixels to count.
        QImage picture(arrow->size() * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::transparent);
        // Empty render flags leave out the window background and child widgets, so the pixels
        // counted below come from the arrow's own painting.
        arrow->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
        const QColor primary = ThemeColor::primary().resolve(SectionKit::scheme(*arrow));
        int solid = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Only opaque pixels of exactly the text colour count. Softened edges are blended
                // and drop out, and an arrow drawn paler, as a disabled control would be, would
                // leave almost none.
                solid += pixel.alpha() == 255 && pixel.rgb() == primary.rgb() ? 1 : 0;
            }
        }
        QVERIFY2(solid > 20, qPrintable(QString::number(solid)));
    }

    void categoriesInTextOrder()
    {
        QCOMPARE(ConverterSection::categories(),
                 (QStringList { u"Area"_s, u"Currency"_s, u"Data"_s, u"Length"_s, u"Mass"_s, u"Speed"_s,
                                u"Temperature"_s, u"Time"_s, u"Volume"_s }));
    }

    void switchingCategoryPicksItsFirstPair()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        OpenedPanel opened(u"converter"_s);
        auto &section = opened.section<ConverterSection>();
        section.groupBox()->setCurrentText(u"Mass"_s);
        QCOMPARE(section.fromBox()->currentText(), u"kg"_s);
        QCOMPARE(section.toBox()->currentText(), u"g"_s);
        QCOMPARE(section.resultText(), u"1,000 g"_s);

        // The amount is typed before the detour through Currency, to show that it outlives the
        // hidden field: it is still 2.5 when Length returns.
        section.amountField()->setText(u"2.5"_s);
        section.groupBox()->setCurrentText(u"Currency"_s);
        QVERIFY(section.currencyPanel());
        QVERIFY(section.currencyPanel()->isVisible());
        QVERIFY(!section.amountField()->isVisible());
        QVERIFY(!section.resultLabel()->isVisible());

        // Coming back gives the first pair of the list, metres to kilometres, and not the metres
        // to feet the panel opens with. 2.5 m / 1000 is 0.0025 km. The currency panel exists only
        // while its category is chosen.
        section.groupBox()->setCurrentText(u"Length"_s);
        QVERIFY(!section.currencyPanel());
        QCOMPARE(section.fromBox()->currentText(), u"m"_s);
        QCOMPARE(section.toBox()->currentText(), u"km"_s);
        QCOMPARE(section.amountField()->text(), u"2.5"_s);
        QCOMPARE(section.resultText(), u"0.0025 km"_s);
    }

    void readsTheWholeTextInTheCLocale_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("result");
        const QString refused = u"Enter a number."_s;
        QTest::newRow("leading space") << u" 1"_s << refused;
        QTest::newRow("trailing space") << u"1 "_s << refused;
        QTest::newRow("decimal comma") << u"1,5"_s << refused;
        QTest::newRow("empty") << QString() << refused;
        QTest::newRow("word") << u"ten"_s << refused;
        // A number parser may accept "inf" and "nan" as valid doubles, so these rows check that a
        // result which is not finite is refused too.
        QTest::newRow("inf") << u"inf"_s << refused;
        QTest::newRow("nan") << u"NaN"_s << refused;
        // The largest double is about 1.8e308, so this overflows.
        QTest::newRow("beyond a double") << u"1e400"_s << refused;
        QTest::newRow("exponent") << u"1e3"_s << u"1,000,000 g"_s;
        QTest::newRow("signed fraction") << u"-0.5"_s << u"-500 g"_s;
        // Read as sixteen: 16 kg are 16,000 g.
        QTest::newRow("hexadecimal") << u"0x10"_s << u"16,000 g"_s;
        // 0.0000012345 kg are 0.0012345 g. The six digits are counted after the decimal point, not
        // from the first digit that is not zero, so this becomes 0.001235.
        QTest::newRow("rounded to six digits") << u"0.0000012345"_s << u"0.001235 g"_s;
        // 999.9999999 g rounds up to 1,000, and no empty decimals are left behind.
        QTest::newRow("rounds to a whole number") << u"0.9999999999"_s << u"1,000 g"_s;
        // -0.000000001 g rounds to zero, which must not keep its minus sign.
        QTest::newRow("tiny negative is zero") << u"-1e-12"_s << u"0 g"_s;
    }
    void readsTheWholeTextInTheCLocale()
    {
        QFETCH(QString, amount);
        QFETCH(QString, result);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        OpenedPanel opened(u"converter"_s);
        auto &section = opened.section<ConverterSection>();
        section.groupBox()->setCurrentText(u"Mass"_s);
        section.amountField()->setText(amount);
        QCOMPARE(section.resultText(), result);
        QCOMPARE(section.showsFailure(), result == u"Enter a number."_s);
        // A refused amount hides the result label, while resultText() gives the sentence in its
        // place.
        QCOMPARE(section.resultLabel()->isVisible(), !section.showsFailure());
    }

    void followsTheUsersLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("result");
        QTest::newRow("en_US grouping")
            << QLocale(QLocale::English, QLocale::UnitedStates) << u"1"_s << u"1,000 g"_s;
        QTest::newRow("de_DE grouping")
            << QLocale(QLocale::German, QLocale::Germany) << u"1"_s << u"1.000 g"_s;
        // Input and output differ on purpose: 0.0015 kg is typed with a point, and the 1.5 g it
        // makes are written with the German comma.
        QTest::newRow("de_DE fraction, typed with a point")
            << QLocale(QLocale::German, QLocale::Germany) << u"0.0015"_s << u"1,5 g"_s;
        QTest::newRow("de_DE refuses a comma")
            << QLocale(QLocale::German, QLocale::Germany) << u"1,5"_s << u"Enter a number."_s;
    }
    void followsTheUsersLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, amount);
        QFETCH(QString, result);
        // Set before the panel is opened, so that the section is built under the row's locale.
        QLocale::setDefault(locale);
        OpenedPanel opened(u"converter"_s);
        auto &section = opened.section<ConverterSection>();
        section.groupBox()->setCurrentText(u"Mass"_s);
        section.amountField()->setText(amount);
        QCOMPARE(section.resultText(), result);
    }
};

QTEST_MAIN(ConverterSectionTest)
#include "ConverterSectionTest.moc"
