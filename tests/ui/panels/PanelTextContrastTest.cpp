#include "services/clipboard/ClipboardStore.h"
#include "support/Contrast.h"
#include "support/OpenedPanel.h"
#include "ui/panels/sections/CalculatorSection.h"
#include "ui/panels/sections/ClipboardPanel.h"
#include "ui/panels/sections/TimerSection.h"
#include "ui/panels/sections/TodoSection.h"
#include "ui/panels/sections/WeatherSection.h"
#include "ui/system/LinkButton.h"
#include "ui/theme/Appearance.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The contrast of a control's text with its own face, as drawn: the text is the pixel that stands
// out the most from the colour most of the control's inside shows. A face drawn as a gradient is
// read down the column just inside the control's left edge: the text is measured against each
// of its shades.
double textContrast(const QImage &picture, const QWidget &window, const QWidget &control)
{
    const double ratio = picture.devicePixelRatio();
    const QRect inside(QPoint(control.mapTo(&window, QPoint(4, 3))) * ratio,
                       QSize(control.width() - 8, control.height() - 6) * ratio);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    QRgb face = 0;
    int most = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > most) {
            face = count.key();
            most = count.value();
        }
    }
    QRgb text = face;
    double strongest = 1;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        const double contrast = contrastRatio(QColor::fromRgb(count.key()), QColor::fromRgb(face));
        if (contrast > strongest) {
            strongest = contrast;
            text = count.key();
        }
    }
    double weakest = strongest;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRgb shade = picture.pixel(inside.left(), y);
        // A shade of the face fills most of a row; the edge of a letter does not.
        if (counts.value(shade) >= inside.width() / 2) {
            weakest = std::min(weakest, contrastRatio(QColor::fromRgb(text), QColor::fromRgb(shade)));
        }
    }
    return weakest;
}

// The scheme's palette for the program while it lasts, as the program sets it before a panel is
// made.
struct SchemePalette
{
    explicit SchemePalette(ColorScheme scheme) { QApplication::setPalette(Theme::palette(scheme)); }
    ~SchemePalette() { QApplication::setPalette(Theme::palette(ColorScheme::light)); }
};

// How much a bordered text field's outline stands out, as drawn: the line half way along its top
// edge against the field's inside and against what lies just outside it, whichever is weaker.
double outlineContrast(const QImage &picture, const QWidget &window, const QWidget &field)
{
    const double ratio = picture.devicePixelRatio();
    const QPoint edge = field.mapTo(&window, QPoint(field.width() / 2, 0));
    const auto at = [&](int y) { return picture.pixelColor(int(edge.x() * ratio), int(y * ratio)); };
    const QColor line = at(edge.y());
    return std::min(contrastRatio(line, at(edge.y() - 3)), contrastRatio(line, at(edge.y() + 3)));
}

QLineEdit *borderedField(const OpenedPanel &opened, const QString &kind)
{
    if (kind == "calculator"_L1) {
        return opened.section<CalculatorSection>().inputField();
    }
    if (kind == "timer"_L1) {
        return opened.section<TimerSection>().minutesField();
    }
    return opened.section<TodoSection>().entry();
}

} // namespace

class PanelTextContrastTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Drawn in the program's own style.
    void initTestCase() { Appearance::prepareApplication(); }

    void coloredTextReads_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<ColorScheme>("scheme");
        for (const QString &control :
             { u"weather credit"_s, u"Show Weather, not yet usable"_s, u"Clear History"_s }) {
            QTest::newRow(qPrintable(control + u", light"_s)) << control << ColorScheme::light;
            QTest::newRow(qPrintable(control + u", dark"_s)) << control << ColorScheme::dark;
        }
    }

    // Text in the accent or in red (links, a prominent button not yet usable, a destructive
    // button) reads at 4.5:1 or more on what it is drawn on, in either scheme.
    void coloredTextReads()
    {
        QFETCH(QString, control);
        QFETCH(ColorScheme, scheme);

        const bool clipboard = control == "Clear History"_L1;
        const SchemePalette palette(scheme);
        OpenedPanel opened(clipboard ? u"clipboard"_s : u"weatherCurrent"_s);
        QWidget *measured = nullptr;
        if (clipboard) {
            DockConfiguration configuration = opened.store->config();
            configuration.clipboardEnabled = true;
            opened.store->setConfig(configuration);
            opened.store->clipboard().record({ ClipboardEntry::Kind::text, u"words"_s, std::nullopt });
            measured = opened.section<ClipboardPanel>().clearButton();
        } else {
            auto &section = opened.section<WeatherSection>();
            if (control == "weather credit"_L1) {
                measured = section.attribution();
            } else {
                measured = section.showButton();
                QVERIFY(!section.showButton()->isEnabled());
            }
        }
        QVERIFY(measured);
        QTRY_VERIFY(measured->isVisible());
        const QImage picture = opened.panel->grab().toImage();
        const double contrast = textContrast(picture, *opened.panel, *measured);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast, 'f', 2)));
    }

    void borderedFieldsShow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ColorScheme>("opened");
        QTest::addColumn<ColorScheme>("shown");
        for (const QString &kind : { u"calculator"_s, u"timer"_s, u"quickTodo"_s }) {
            QTest::newRow(qPrintable(kind + u", light"_s)) << kind << ColorScheme::light << ColorScheme::light;
            QTest::newRow(qPrintable(kind + u", dark"_s)) << kind << ColorScheme::dark << ColorScheme::dark;
        }
        QTest::newRow("calculator, light, then dark") << u"calculator"_s << ColorScheme::light << ColorScheme::dark;
        QTest::newRow("calculator, dark, then light") << u"calculator"_s << ColorScheme::dark << ColorScheme::light;
    }

    // A text field with a border has an edge that shows (3:1, as a control's edge needs) on the
    // panel in either scheme, and after the scheme changes under an open panel.
    void borderedFieldsShow()
    {
        QFETCH(QString, kind);
        QFETCH(ColorScheme, opened);
        QFETCH(ColorScheme, shown);

        SchemePalette palette(opened);
        OpenedPanel panel(kind);
        QLineEdit *field = borderedField(panel, kind);
        QVERIFY(field->hasFrame());
        QTRY_VERIFY(field->isVisible());
        // Without the focus, whose ring is the accent's.
        field->clearFocus();
        if (shown != opened) {
            QApplication::setPalette(Theme::palette(shown));
            QTRY_VERIFY(Theme::scheme(field->palette()) == shown);
        }
        const QImage picture = panel.panel->grab().toImage();
        const QString folder = qEnvironmentVariable("HALVORN_TEST_RENDERS");
        if (!folder.isEmpty()) {
            picture.save(QDir(folder).filePath(u"field-%1-%2.png"_s.arg(kind, toString(shown))));
        }
        const double contrast = outlineContrast(picture, *panel.panel, *field);
        QVERIFY2(contrast >= 3, qPrintable(QString::number(contrast, 'f', 2)));
    }
};

QTEST_MAIN(PanelTextContrastTest)
#include "PanelTextContrastTest.moc"
