/*
 * Drives a Spinner with a clock that moves when the test advances it, so turning is checked step
 * by step without waiting. The clock's pending count tells whether a next step is scheduled, and
 * step() tells which one is reached. Pictures taken through drawn() are compared with one another
 * or scanned for ink. In each test the clock is declared before the window, so the window and the
 * spinner it owns are destroyed first and the spinner does not outlive its clock.
 */
#include "ui/theme/Spinner.h"

#include "support/ManualClock.h"
#include "ui/theme/ThemeColor.h"

#include <QAccessible>
#include <QTest>

// Lets the size be a column of a test table and be read back with QFETCH.
Q_DECLARE_METATYPE(Spinner::Size)

namespace {

// The spinner drawn alone on a clear ground at twice the scale.
QImage drawn(Spinner &spinner)
{
    // A spinner of 16 points gives an image of 32 by 32 pixels; the ratio of 2 makes the painter
    // scale up to fill it.
    QImage image(spinner.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds whatever was in memory; without the fill, comparing two pictures would
    // mean nothing.
    image.fill(Qt::transparent);
    // Empty flags leave out the window background that render() paints by default, so what is not
    // transparent is the spinner's ink.
    spinner.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace

class SpinnerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An idle or hidden spinner keeps nothing scheduled, so a panel left open with one, or a
    // closed one, never wakes the program.
    void turnsOnlyWhileBusyAndShown()
    {
        ManualClock clock;
        QWidget window;
        auto *spinner = new Spinner(Spinner::Size::small, &window, clock);
        spinner->setBusy(true);
        // Busy alone is not enough: the window has not been shown yet.
        QVERIFY(!spinner->isTurning());
        QCOMPARE(clock.pendingCount(), 0);

        window.show();
        QVERIFY(spinner->isVisible());
        QVERIFY(spinner->isTurning());
        QCOMPARE(clock.pendingCount(), 1);

        window.hide();
        QVERIFY(!spinner->isTurning());
        QCOMPARE(clock.pendingCount(), 0);
        // Time that passes while hidden is not made up for: after four intervals the step is still
        // 0.
        clock.advance(Spinner::interval * 4);
        QCOMPARE(spinner->step(), 0);

        window.show();
        QVERIFY(spinner->isTurning());
        spinner->setBusy(false);
        // Asked relative to the window, which is still shown, this proves that the idle spinner
        // hid itself.
        QVERIFY(!spinner->isVisibleTo(&window));
        QVERIFY(!spinner->isTurning());
        QCOMPARE(clock.pendingCount(), 0);
    }

    // Twelve steps a second, a spoke each, round and round; each step is drawn.
    void turnsASpokeAStep()
    {
        ManualClock clock;
        QWidget window;
        auto *spinner = new Spinner(Spinner::Size::small, &window, clock);
        spinner->setBusy(true);
        window.show();
        const QImage first = drawn(*spinner);
        clock.advance(Spinner::interval);
        QCOMPARE(spinner->step(), 1);
        QVERIFY(drawn(*spinner) != first);
        // With the one step above this makes a full round, 1 + 11 = 12 for twelve spokes, so the
        // step wraps to 0 and the first picture returns.
        clock.advance(Spinner::interval * (Spinner::spokes - 1));
        QCOMPARE(spinner->step(), 0);
        QCOMPARE(drawn(*spinner), first);
        // After a full round one step is pending still; the steps do not pile up.
        QCOMPARE(clock.pendingCount(), 1);
    }

    void drawsAtItsSizeInTheMutedInk_data()
    {
        QTest::addColumn<Spinner::Size>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("side");
        QTest::newRow("small, light") << Spinner::Size::small << false << 16;
        QTest::newRow("small, dark") << Spinner::Size::small << true << 16;
        QTest::newRow("regular, dark") << Spinner::Size::regular << true << 32;
    }

    // The spokes fill the control size, the brightest in the scheme's muted ink.
    void drawsAtItsSizeInTheMutedInk()
    {
        QFETCH(Spinner::Size, size);
        QFETCH(bool, dark);
        QFETCH(int, side);
        const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;
        ManualClock clock;
        QWidget window;
        // The spinner is given no colours of its own here; as a child it takes the window's
        // palette.
        window.setPalette(Theme::palette(scheme));
        auto *spinner = new Spinner(size, &window, clock);
        spinner->setBusy(true);
        window.show();
        QCOMPARE(spinner->size(), QSize(side, side));

        // With straight alpha the channels hold the ink's own colour, however opaque the pixel is.
        const QImage image = drawn(*spinner).convertToFormat(QImage::Format_ARGB32);
        QRect ink;
        QRgb strongest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) > 0) {
                    ink |= QRect(x, y, 1, 1);
                }
                // Starts from a fully transparent value; among equally opaque pixels the first one
                // found stays.
                if (qAlpha(pixel) > qAlpha(strongest)) {
                    strongest = pixel;
                }
            }
        }
        // In pixels at twice the scale: the spokes reach to within a point of each edge.
        QVERIFY2(ink.width() >= 2 * side - 4 && ink.width() <= 2 * side,
                 qPrintable(QString::number(ink.width())));
        QVERIFY2(ink.height() >= 2 * side - 4 && ink.height() <= 2 * side,
                 qPrintable(QString::number(ink.height())));
        const QColor muted = ThemeColor::muted().resolve(scheme);
        // Faint rounding in the stored channels is allowed for, two levels out of 255.
        QVERIFY(qAbs(qRed(strongest) - muted.red()) <= 2);
        QVERIFY(qAbs(qGreen(strongest) - muted.green()) <= 2);
        QVERIFY(qAbs(qBlue(strongest) - muted.blue()) <= 2);
    }

    // Screen readers hear a progress indicator that says it is busy.
    void screenReadersHearABusyIndicator()
    {
        ManualClock clock;
        QWidget window;
        auto *spinner = new Spinner(Spinner::Size::small, &window, clock);
        spinner->setBusy(true);
        window.show();
        QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(spinner);
        QVERIFY(reading);
        QCOMPARE(reading->role(), QAccessible::ProgressBar);
        QCOMPARE(reading->text(QAccessible::Name), QStringLiteral("Loading"));
        QVERIFY(reading->state().busy);
        spinner->setBusy(false);
        // The same interface is asked again, so its state has to follow the spinner rather than be
        // fixed when it was made.
        QVERIFY(!reading->state().busy);
    }
};

QTEST_MAIN(SpinnerTest)
#include "SpinnerTest.moc"
