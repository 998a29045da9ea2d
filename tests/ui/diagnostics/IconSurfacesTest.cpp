// The icon windows drawn as a person sees them on screen.

#include "ui/diagnostics/IconSurfaces.h"

#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/diagnostics/Snapshot.h"
#include "ui/theme/Appearance.h"

#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

// Pixels of a clear colour (not a grey) inside `area`.
int colouredPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.hsvSaturation() > 120 && colour.value() > 80) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class IconSurfacesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The desktop's icon theme, as the program chooses it before it draws.
    void initTestCase() { Appearance::prepareApplication(); }
    void folderIconsShowTheirArtwork_data();
    void folderIconsShowTheirArtwork();
};

void IconSurfacesTest::folderIconsShowTheirArtwork_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

// The Folder Icons window draws each preset's picture (orange, blue, green…), as on screen, not
// the grey stand-in it shows until a picture is decoded.
void IconSurfacesTest::folderIconsShowTheirArtwork()
{
    QFETCH(ColorScheme, scheme);
    Snapshot::Scene scene;
    for (const Chrome::Surface &surface : IconSurfaces::surfaces()) {
        if (surface.name != QLatin1String("folder-icons")) {
            continue;
        }
        const std::unique_ptr<QWidget> view = surface.make(scene.store(), scheme);
        const QImage capture = captureOffscreen(*view, surface.width, surface.height, 1, scheme, 50ms, true)
                                   .convertToFormat(QImage::Format_RGB32);
        QVERIFY(!capture.isNull());
        // The grid right of the sidebar and under the card and the search field: thirteen
        // pictures of about 56 by 46 points, most of them brightly coloured.
        const QRect grid(230, 150, int(surface.width) - 230, int(surface.height) - 150);
        const int coloured = colouredPixels(capture, grid);
        QVERIFY2(coloured > 10'000, qPrintable(QString::number(coloured)));
        return;
    }
    QFAIL("There is no Folder Icons window.");
}

QTEST_MAIN(IconSurfacesTest)
#include "IconSurfacesTest.moc"
