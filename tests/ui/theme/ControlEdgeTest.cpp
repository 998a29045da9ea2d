// The edge of a control the platform's style draws (a check box's box, a radio button's circle, a
// spin box, a combo box) stands out from the window it is on, in either scheme: measured on
// renders, at one and two pixels a point.

#include "support/Contrast.h"
#include "ui/theme/Appearance.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Makes the control in `host`.
using MakeEdgedControl = std::function<QWidget *(QWidget &host)>;

template<typename Control>
MakeEdgedControl controlOf(bool checked = false)
{
    return [checked](QWidget &host) -> QWidget * {
        if constexpr (std::is_same_v<Control, QComboBox>) {
            auto *control = new QComboBox(&host);
            control->addItems({ u"Every hour"_s, u"Every day"_s });
            return control;
        } else if constexpr (std::is_same_v<Control, QSpinBox>) {
            return new QSpinBox(&host);
        } else {
            auto *control = new Control(u"Cycle"_s, &host);
            control->setChecked(checked);
            return control;
        }
    };
}

// Where the control's edge is, in the host's points: the indicator of a check box or radio
// button, the whole of any other control.
QRect edgeOf(const QWidget &host, const QWidget &control)
{
    QRect edge = control.rect();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const auto element = qobject_cast<const QCheckBox *>(button) ? QStyle::SE_CheckBoxIndicator
                                                                    : QStyle::SE_RadioButtonIndicator;
        edge = button->style()->subElementRect(element, &option, button);
    }
    return edge.translated(control.mapTo(&host, QPoint(0, 0)));
}

// How much the edge stands out from the window: along the row through the middle of the
// control's left side and the column through the middle of its top, the pixel within two points
// inside it that differs the most from the window, and of the two sides the weaker.
double edgeContrast(const QImage &picture, const QRect &edge, const QColor &ground)
{
    const double ratio = picture.devicePixelRatio();
    const int band = int(std::lround(2 * ratio));
    const auto strongest = [&](QPoint from, QPoint step) {
        double most = 1;
        for (int i = 0; i < band; ++i, from += step) {
            most = std::max(most, contrastRatio(picture.pixelColor(from), ground));
        }
        return most;
    };
    const QPoint left(int(std::lround(edge.left() * ratio)),
                      int(std::lround((edge.top() + edge.height() / 2.0) * ratio)));
    const QPoint top(int(std::lround((edge.left() + edge.width() / 2.0) * ratio)),
                     int(std::lround(edge.top() * ratio)));
    return std::min(strongest(left, QPoint(1, 0)), strongest(top, QPoint(0, 1)));
}

} // namespace

Q_DECLARE_METATYPE(MakeEdgedControl)

class ControlEdgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Appearance::prepareApplication(); }
    void cleanup() { QApplication::setPalette(Theme::palette(ColorScheme::light)); }

    void edgeShowsOnTheWindow_data()
    {
        QTest::addColumn<MakeEdgedControl>("make");
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<double>("density");
        const QList<std::pair<const char *, MakeEdgedControl>> controls {
            { "check box", controlOf<QCheckBox>() },
            { "checked check box", controlOf<QCheckBox>(true) },
            { "radio button", controlOf<QRadioButton>() },
            { "chosen radio button", controlOf<QRadioButton>(true) },
            { "spin box", controlOf<QSpinBox>() },
            { "combo box", controlOf<QComboBox>() },
        };
        for (const auto &[control, make] : controls) {
            for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
                for (const double density : { 1.0, 2.0 }) {
                    QTest::addRow("%s, %s, %gx", control, qPrintable(toString(scheme)), density)
                        << make << scheme << density;
                }
            }
        }
    }

    void clearButtonShowsOnTheField_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<double>("density");
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            for (const double density : { 1.0, 2.0 }) {
                QTest::addRow("%s, %gx", qPrintable(toString(scheme)), density) << scheme << density;
            }
        }
    }

    // A text field's clear button, drawn on the field at the size the field asks for, stands out
    // from it at least 3:1 in either scheme, as a control needs to be seen.
    void clearButtonShowsOnTheField()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(double, density);
        QApplication::setPalette(Theme::palette(scheme));
        QLineEdit field(u"Downloads"_s);
        field.setClearButtonEnabled(true);
        const QIcon icon = field.style()->standardIcon(QStyle::SP_LineEditClearButton, nullptr, &field);
        const int side = field.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &field);
        const QColor base = field.palette().color(QPalette::Base);
        QImage picture(QSize(side, side) * density, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(density);
        picture.fill(base);
        {
            QPainter painter(&picture);
            painter.drawPixmap(0, 0, icon.pixmap(QSize(side, side), density));
        }
        double strongest = 1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                strongest = std::max(strongest, contrastRatio(picture.pixelColor(x, y), base));
            }
        }
        QVERIFY2(strongest >= 3, qPrintable(u"%1:1"_s.arg(strongest, 0, 'f', 2)));
    }

    void clearButtonTakesThePlaceholderColour_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QIcon::Mode>("mode");
        QTest::addColumn<QPalette::ColorGroup>("group");
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            const QString name = toString(scheme);
            QTest::addRow("%s", qPrintable(name)) << scheme << QIcon::Normal << QPalette::Active;
            // The field shows it so while it is pressed: the highlighted text colour would vanish
            // on a light field.
            QTest::addRow("%s, pressed", qPrintable(name)) << scheme << QIcon::Active << QPalette::Active;
            QTest::addRow("%s, disabled", qPrintable(name))
                << scheme << QIcon::Disabled << QPalette::Disabled;
        }
    }

    // The icon was made before the scheme changed: it follows it all the same.
    void clearButtonTakesThePlaceholderColour()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QIcon::Mode, mode);
        QFETCH(QPalette::ColorGroup, group);
        const ColorScheme other = scheme == ColorScheme::light ? ColorScheme::dark : ColorScheme::light;
        QApplication::setPalette(Theme::palette(other));
        QLineEdit field;
        const QIcon icon = field.style()->standardIcon(QStyle::SP_LineEditClearButton, nullptr, &field);
        QApplication::setPalette(Theme::palette(scheme));
        const QColor expected = QApplication::palette("QLineEdit").color(group, QPalette::PlaceholderText);
        // The most opaque pixel is the symbol's own colour; its edges are blended.
        const QImage picture
            = icon.pixmap(QSize(16, 16), 2.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
        QColor ink = picture.pixelColor(0, 0);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixelColor(x, y).alpha() > ink.alpha()) {
                    ink = picture.pixelColor(x, y);
                }
            }
        }
        // Within rounding: a colour of the palette may be translucent.
        QVERIFY2(std::abs(ink.red() - expected.red()) <= 3 && std::abs(ink.green() - expected.green()) <= 3
                     && std::abs(ink.blue() - expected.blue()) <= 3,
                 qPrintable(ink.name() + u" for "_s + expected.name()));
    }

    // At least 3:1 against the window, as a control's edge needs to be seen.
    void edgeShowsOnTheWindow()
    {
        QFETCH(MakeEdgedControl, make);
        QFETCH(ColorScheme, scheme);
        QFETCH(double, density);
        QApplication::setPalette(Theme::palette(scheme));
        QWidget host;
        host.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&host);
        layout->setContentsMargins(12, 12, 12, 12);
        QWidget *control = make(host);
        layout->addWidget(control);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QRect edge = edgeOf(host, *control);

        QImage picture((QSizeF(host.size()) * density).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(density);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            host.render(&painter);
        }
        const QString folder = qEnvironmentVariable("HALVORN_TEST_RENDERS");
        if (!folder.isEmpty()) {
            picture.save(QDir(folder).filePath(QString::fromLatin1(QTest::currentDataTag()) + u".png"_s));
        }
        QVERIFY(QRect(QPoint(), host.size()).contains(edge));
        const QColor ground = picture.pixelColor(2, 2);
        QCOMPARE(ground.rgb(), host.palette().color(QPalette::Window).rgb());
        const double contrast = edgeContrast(picture, edge, ground);
        QVERIFY2(contrast >= 3, qPrintable(QString::number(contrast, 'f', 2)));
    }
};

QTEST_MAIN(ControlEdgeTest)
#include "ControlEdgeTest.moc"
