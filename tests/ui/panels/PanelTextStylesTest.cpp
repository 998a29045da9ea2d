/*
 * Opens a panel for each row's kind, finds the label or button showing the row's text, and
 * compares its font with the expected pixel size, weight and letter spacing. The text serves as
 * the search key, so a change of wording fails at the lookup, before any font is measured. Several
 * texts are what a panel shows when just opened, such as a count of zero or a full timer, so these
 * rows depend on the starting state as well.
 */
#include "support/OpenedPanel.h"
#include "ui/panels/WidgetPanel.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The shown label or button of the panel whose text is exactly the one given.
QWidget *shownText(QWidget &panel, const QString &text)
{
    for (QWidget *widget : panel.findChildren<QWidget *>()) {
        // At most one of the two casts succeeds, as a label is not a button. Widgets of other
        // types count as having an empty text, which matches none of the rows.
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        const QString shown = label ? label->text() : button ? button->text() : QString();
        // Hidden widgets are passed over, so a text on a page that is not showing is not measured.
        // With several matches the first one found is taken.
        if (shown == text && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

// The texts the sections set in the desktop's named styles (title 2, headline, caption, its
// smaller second size) and in the type scale with its letter spacing, measured on the shown
// panel.
class PanelTextStylesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textStyles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // Sizes are in pixels, the unit QFontInfo reports whichever way the font was set.
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("tracking");
        // Qt Test checks each value against its column's type, so the weights are handed over as
        // int and not as QFont's enum.
        const int regular = QFont::Normal;
        QTest::newRow("water count, title 2 bold") << "drinkWater"
                                                   << "0 / 8 glasses" << 17 << int(QFont::Bold) << 0.0;
        QTest::newRow("water caption") << "drinkWater"
                                       << "Your count resets each day." << 10 << regular << 0.0;
        QTest::newRow("habit title, title 2 bold") << "habitTracker"
                                                   << "Daily habit" << 17 << int(QFont::Bold) << 0.0;
        QTest::newRow("note caption") << "scratchNote"
                                      << "Saved automatically on this computer." << 10 << regular << 0.0;
        QTest::newRow("emoji caption") << "emojiRecents"
                                       << "Click an emoji to copy it." << 10 << regular << 0.0;
        QTest::newRow("pomodoro phase, headline") << "pomodoro"
                                                  << "Focus" << 13 << int(QFont::DemiBold) << 0.0;
        QTest::newRow("pomodoro sessions, caption") << "pomodoro"
                                                    << "0 focus sessions completed" << 10 << regular << 0.0;
        // The lookup compares the stored text, so the capitals must be in the label itself;
        // capitals made by the font would not be found.
        QTest::newRow("apps heading, caption bold") << "openWindows"
                                                    << "RUNNING APPS" << 10 << int(QFont::Bold) << 0.0;
        QTest::newRow("voice memos heading, caption bold") << "voiceMemo"
                                                           << "VOICE MEMOS" << 10 << int(QFont::Bold) << 0.0;
        QTest::newRow("voice memos empty, caption")
            << "voiceMemo"
            << "Your recordings will appear here." << 10 << regular << 0.0;
        QTest::newRow("weather note, caption")
            << "weatherCurrent"
            << "Current-location weather sends your approximate coordinates to Open-Meteo." << 10 << regular
            << 0.0;
        QTest::newRow("weather attribution, caption") << "weatherCurrent"
                                                      << "Weather data by Open-Meteo" << 10 << regular << 0.0;
        QTest::newRow("Claude activity heading, headline")
            << "analyticsClaudeCodeStatus"
            << "Claude Code activity" << 13 << int(QFont::DemiBold) << 0.0;
        QTest::newRow("Gemini heading, headline")
            << "geminiAPIUsage"
            << "Local Gemini usage" << 13 << int(QFont::DemiBold) << 0.0;
        QTest::newRow("short link title, headline")
            << "dubShortener"
            << "Create a short link" << 13 << int(QFont::DemiBold) << 0.0;
        // The clipboard's notes are the type scale's 11 points with their letter spacing.
        QTest::newRow("clipboard note, type scale")
            << "clipboard"
            << "Copies that applications mark as concealed \u2014 what password managers use "
               "\u2014 are never recorded."
            << 11 << regular << 0.2;
        // Type-scale texts with the letter spacing of their size step, and the calculator's hint,
        // set in the type scale without it.
        QTest::newRow("panel title, 20 bold") << "colorPicker"
                                              << "Color Picker" << 20 << int(QFont::Bold) << -0.2;
        // The hex value is the colour the picker is expected to open with, so a different starting
        // colour fails here too.
        QTest::newRow("colour hex, 26 bold") << "colorPicker"
                                             << "#00A8FF" << 26 << int(QFont::Bold) << -0.4;
        QTest::newRow("emoji, 26") << "emojiRecents"
                                   << "\U0001F600" << 26 << regular << -0.4;
        // One metre is 3.28084 feet, so the row also relies on the converter opening with that
        // result.
        QTest::newRow("converted value, 26 medium") << "converter"
                                                    << "3.28084 ft" << 26 << int(QFont::Medium) << -0.4;
        QTest::newRow("timer, 60 bold") << "timer"
                                        << "25:00" << 60 << int(QFont::Bold) << -1.2;
        // The signs are the typographic minus, times and division characters, not the ones on a
        // keyboard.
        QTest::newRow("calculator hint, no spacing")
            << "calculator"
            << "Use + \u2212 \u00D7 \u00F7 and parentheses." << 11 << regular << 0.0;
    }

    void textStyles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, pixels);
        QFETCH(int, weight);
        QFETCH(double, tracking);
        OpenedPanel opened(kind);
        QWidget *shown = shownText(*opened.panel, text);
        // Stops here when the text is not on show, naming it, since the lines below use the widget
        // without a further check.
        QVERIFY2(shown, qPrintable(text));
        // QFontInfo describes the font actually chosen for drawing, where QFont would give back
        // what was asked for. It does not report letter spacing, so that is read from the widget's
        // font.
        const QFontInfo drawn(shown->font());
        QCOMPARE(drawn.pixelSize(), pixels);
        QCOMPARE(drawn.weight(), weight);
        // Fonts keep letter spacing in 64ths of a pixel.
        QVERIFY(qAbs(shown->font().letterSpacing() - tracking) < 1.0 / 64);
    }
};

// The macro creates the application object before the rows run, which the panels and their fonts
// depend on.
QTEST_MAIN(PanelTextStylesTest)
#include "PanelTextStylesTest.moc"
