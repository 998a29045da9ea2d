// How the settings' own drawn parts look in either scheme: the layout cards' plate and the
// profile rows' count and delete button.

#include "store/AppStore.h"
#include "support/Contrast.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/LayoutGrid.h"
#include "ui/settings/ProfilesSection.h"
#include "ui/theme/ThemeColor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

DockConfiguration oneProfileOfThreeWidgets()
{
    DockConfiguration configuration;
    configuration.profiles.clear();
    DockProfile profile { QUuid::createUuid(), u"Everyday"_s, {} };
    for (int index = 0; index < 3; ++index) {
        profile.widgets.append(
            DockWidget { QUuid::createUuid(), u"timer"_s, u"T"_s + QString::number(index), {} });
    }
    configuration.profiles.append(profile);
    configuration.activeProfileID = profile.id;
    return configuration;
}

// As the shown settings window does: every change of the store reaches the section.
void followTheStore(AppStore &store, SettingsSection &section)
{
    QObject::connect(&store, &AppStore::configChanged, &section, &SettingsSection::refresh);
}

} // namespace

class SettingsLooksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCardsPlateIsDarkOnEitherWindow_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    // A card lies on black at 28 % in either scheme, and its description reads on it at 4.5:1 or
    // more: on the light window the muted grey takes its full strength there.
    void aCardsPlateIsDarkOnEitherWindow()
    {
        QFETCH(ColorScheme, scheme);
        LayoutCard card(DockLayout::swap);
        card.setPalette(Theme::palette(scheme));
        card.resize(184 + 2 * LayoutCard::overhang, card.sizeHint().height());
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // In the padding beside the diagram, clear of everything on the plate.
        const QColor plate = image.pixelColor(LayoutCard::overhang + 4, image.height() / 3);
        QCOMPARE(plate.rgb() & 0xffffff, 0u);
        QVERIFY2(std::abs(plate.alphaF() - 0.28) < 0.01, qPrintable(QString::number(plate.alphaF())));

        const QColor window = ThemeColor::settingsBackground().resolve(scheme);
        const auto over = [](const QColor &top, const QColor &below) {
            const double a = top.alphaF();
            return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                                    float(top.greenF() * a + below.greenF() * (1 - a)),
                                    float(top.blueF() * a + below.blueF() * (1 - a)));
        };
        const QColor ground = over(QColor::fromRgbF(0, 0, 0, 0.28f), window);
        PaintRecorder recorder(card.size());
        QPainter painter(&recorder);
        card.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        int texts = 0;
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::text) {
                const double contrast = contrastRatio(over(mark.color, ground), ground);
                QVERIFY2(contrast >= 4.5, qPrintable(u"%1: %2"_s.arg(mark.text).arg(contrast)));
                ++texts;
            }
        }
        QVERIFY(texts >= 2);
    }

    void aProfileRowShowsItsCountAsACaption_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    // The widget count is in the caption font and the muted colour; the last profile's delete
    // button is drawn in the disabled ink, as it cannot be used, and the symbol's own ink again
    // once there is a second profile.
    void aProfileRowShowsItsCountAsACaption()
    {
        QFETCH(ColorScheme, scheme);
        TestStore test;
        AppStore &store = test.create();
        store.setConfig(oneProfileOfThreeWidgets());
        ProfilesSection section(store);
        section.setPalette(Theme::palette(scheme));
        followTheStore(store, section);
        const ProfilesSection::Row &row = section.rows().first();
        QCOMPARE(row.count->text(), u"3 widgets"_s);
        QCOMPARE(row.count->font(), Theme::font(Theme::NamedStyle::caption));
        QCOMPARE(row.count->palette().color(row.count->foregroundRole()),
                 ThemeColor::muted().resolve(scheme));

        // The symbol's ink as drawn: its most opaque pixel.
        const auto trashInk = [&section] {
            SymbolButton &remove = *section.rows().first().remove;
            remove.resize(remove.sizeHint());
            QImage image(remove.size() * 2, QImage::Format_ARGB32);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            remove.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            QColor strongest = Qt::transparent;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y).alpha() > strongest.alpha()) {
                        strongest = image.pixelColor(x, y);
                    }
                }
            }
            return strongest;
        };
        const auto near = [](const QColor &drawn, const QColor &ink) {
            return std::abs(drawn.red() - ink.red()) <= 3 && std::abs(drawn.green() - ink.green()) <= 3
                && std::abs(drawn.blue() - ink.blue()) <= 3 && std::abs(drawn.alpha() - ink.alpha()) <= 3;
        };
        const QColor disabledInk = section.palette().color(QPalette::Disabled, QPalette::ButtonText);
        QVERIFY2(near(trashInk(), disabledInk), qPrintable(trashInk().name(QColor::HexArgb)));
        section.newName()->setText(u"Second"_s);
        section.createButton()->click();
        QVERIFY2(near(trashInk(), ThemeColor::primary().resolve(scheme)),
                 qPrintable(trashInk().name(QColor::HexArgb)));
    }
};

QTEST_MAIN(SettingsLooksTest)
#include "SettingsLooksTest.moc"
