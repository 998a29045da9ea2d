#include "ui/theme/Theme.h"

#include <QFile>
#include <QIcon>
#include <QStandardPaths>
#include <QTest>

// The program's own icon, drawn from the desktop's Adwaita pictures of an application.
class AppIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsEverySizeReadingThePicturesAsPngAlone();
};

void AppIconTest::drawsEverySizeReadingThePicturesAsPngAlone()
{
    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                               QStringLiteral("icons/Adwaita/48x48/mimetypes/application-x-executable.png"))
            .isEmpty()) {
        QSKIP("this machine has no Adwaita icon theme");
    }
    const QIcon icon = Theme::appIcon();
    QVERIFY(icon.availableSizes().contains(QSize(48, 48)));
    // As the window system asks for the window's icon: every size it has.
    for (const QSize &size : icon.availableSizes()) {
        QCOMPARE(icon.pixmap(size).size(), size);
    }
    // A size between two pictures comes from the larger one, made smaller.
    const QImage drawn = icon.pixmap(QSize(40, 40)).toImage();
    QCOMPARE(drawn.size(), QSize(40, 40));
    QVERIFY(qAlpha(drawn.pixel(20, 20)) > 0);

    // No picture format was asked about any of the files.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY2(!maps.readAll().contains("/imageformats/"), "a picture format plugin was loaded");
}

QTEST_MAIN(AppIconTest)
#include "AppIconTest.moc"
