// Push buttons keep the desktop's room between their label and their bezel, and stay inside what
// holds them: measured on renders of the windows they are in, at one and two pixels a point.

#include "model/settings/SettingsMetrics.h"
#include "model/shell/WidgetPanelPlacement.h"
#include "support/Contrast.h"
#include "support/TestStore.h"
#include "ui/dock/PanelPresentation.h"
#include "ui/dock/SpringDriver.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/WidgetPanelWindow.h"
#include "ui/theme/Appearance.h"

#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window of the program, made on a store of its own.
struct ButtonWindow
{
    TestStore test;
    std::unique_ptr<QWidget> window;
};
using MakeWindow = std::function<void(ButtonWindow &)>;

MakeWindow panel(const QString &kind)
{
    return [kind](ButtonWindow &shown) {
        AppStore &store = shown.test.create();
        store.add(kind);
        auto window = std::make_unique<WidgetPanelWindow>(store, store.widgets().constLast());
        window->present(QPoint(400, 600), false, true);
        QTRY_VERIFY(!window->presentation().driver().isRunning());
        shown.window = std::move(window);
    };
}

MakeWindow settings(const QString &section)
{
    return [section](ButtonWindow &shown) {
        shown.window = std::make_unique<SettingsView>(shown.test.create(), section);
        shown.window->resize(SettingsMetrics::contentWidth, SettingsMetrics::contentHeight);
        shown.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
    };
}

bool unlike(const QColor &a, const QColor &b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                      std::abs(a.blue() - b.blue()) })
        > 6;
}

// A button as drawn, in points: where its bezel's left and right edges are on the row through its
// middle, and where its label's ink begins and ends.
struct DrawnButton
{
    double bezelLeft = 0;
    double bezelRight = 0;
    double inkLeft = 0;
    double inkRight = 0;
};

DrawnButton measureButton(const QImage &picture, const QRect &button)
{
    const double ratio = picture.devicePixelRatio();
    const QRect pixels(
        QPoint(int(std::lround(button.left() * ratio)), int(std::lround(button.top() * ratio))),
        QSize(int(std::lround(button.width() * ratio)), int(std::lround(button.height() * ratio))));
    const int middle = pixels.center().y();
    // From just outside the button inwards, the first pixel unlike what lies outside.
    const auto edge = [&](int from, int step) {
        const QColor outside = picture.pixelColor(from, middle);
        int x = from;
        while (x != pixels.center().x() && !unlike(picture.pixelColor(x, middle), outside)) {
            x += step;
        }
        return x;
    };
    const int left = edge(pixels.left() - 2, 1);
    const int right = edge(pixels.right() + 2, -1);
    // The label: pixels that stand out from the face beside them, inside the bezel.
    int inkLeft = right;
    int inkRight = left;
    for (int y = pixels.top() + int(3 * ratio); y <= pixels.bottom() - int(3 * ratio); ++y) {
        const QColor face = picture.pixelColor(left + int(std::ceil(3 * ratio)), y);
        for (int x = left + int(std::ceil(3 * ratio)); x <= right - int(std::ceil(3 * ratio)); ++x) {
            if (contrastRatio(picture.pixelColor(x, y), face) >= 2) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    }
    return { left / ratio, (right + 1) / ratio, inkLeft / ratio, (inkRight + 1) / ratio };
}

// The window drawn at a density, its background included.
QImage rendered(QWidget &window, double density)
{
    QImage picture((QSizeF(window.size()) * density).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(density);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}

// Where the content that holds the buttons ends on the right: inside a widget panel's margin, and
// in the settings where the cards' own controls (their switches) end.
int contentRight(const QWidget &window)
{
    if (qobject_cast<const WidgetPanelWindow *>(&window)) {
        return window.width() - int(WidgetPanelPlacement::contentMargin);
    }
    int right = 0;
    for (const SettingsSwitch *control : window.findChildren<SettingsSwitch *>()) {
        if (control->isVisibleTo(&window)) {
            right = std::max(right, control->mapTo(&window, QPoint(control->width(), 0)).x());
        }
    }
    return right;
}

QString described(const DrawnButton &drawn)
{
    return u"bezel %1 to %2, label %3 to %4"_s.arg(drawn.bezelLeft)
        .arg(drawn.bezelRight)
        .arg(drawn.inkLeft)
        .arg(drawn.inkRight);
}

} // namespace

Q_DECLARE_METATYPE(MakeWindow)

class ButtonPaddingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Appearance::prepareApplication(); }

    void aLabelHasRoomInsideItsBezel_data()
    {
        QTest::addColumn<MakeWindow>("make");
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("density");
        const QList<std::tuple<const char *, MakeWindow, QString>> places {
            { "voice memo panel", panel(u"voiceMemo"_s), u"Open Voice Memos Folder"_s },
            { "notes panel", panel(u"notesLatest"_s), u"Connect Notes…"_s },
            { "Zoom panel", panel(u"zoomMeeting"_s), u"Enable Accessibility"_s },
            { "profile switching rules", settings(u"Profiles"_s), u"Add a Schedule"_s },
            { "new profile row", settings(u"Profiles"_s), u"Duplicate Current"_s },
        };
        for (const auto &[place, make, button] : places) {
            for (const double density : { 1.0, 2.0 }) {
                QTest::addRow("%s at %gx", place, density) << make << button << density;
            }
        }
    }

    // At least 10 points between the label and the bezel's outer edge on either side, and the
    // bezel inside the content that holds it: a panel's margin, the settings' cards' controls.
    void aLabelHasRoomInsideItsBezel()
    {
        QFETCH(MakeWindow, make);
        QFETCH(QString, button);
        QFETCH(double, density);
        ButtonWindow shown;
        make(shown);
        QWidget &window = *shown.window;
        const QImage picture = rendered(window, density);
        const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
        const auto found = std::find_if(buttons.cbegin(), buttons.cend(), [&](const QPushButton *each) {
            return each->text() == button && each->isVisibleTo(&window);
        });
        QVERIFY(found != buttons.cend());
        const QRect place((*found)->mapTo(&window, QPoint(0, 0)), (*found)->size());
        const DrawnButton drawn = measureButton(picture, place);
        QVERIFY2(drawn.inkLeft - drawn.bezelLeft >= 10 && drawn.bezelRight - drawn.inkRight >= 10,
                 qPrintable(described(drawn)));
        const int right = contentRight(window);
        QVERIFY(right > 0);
        QVERIFY2(drawn.bezelRight <= right,
                 qPrintable(described(drawn) + u" past "_s + QString::number(right)));
    }
};

QTEST_MAIN(ButtonPaddingTest)
#include "ButtonPaddingTest.moc"
