#include "ui/theme/Theme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whether a picture format plugin was mapped: the icons are read without asking each of them.
bool formatPluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

// The program's icon: its own picture, or the desktop's generic application icon without one.
class AppIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isTheProgramsOwnPicture();
    void withoutAPictureIsTheGenericApplicationIcon();
    void anOversizedFileInTheUsersIconThemeIsPassedOver();
};

void AppIconTest::isTheProgramsOwnPicture()
{
    const QIcon icon = Theme::appIcon();
    QVERIFY(!icon.isNull());
    // As the window system and the panels ask for it: every size drawn sharp from the picture.
    for (const int side : { 16, 30, 48, 128 }) {
        const QImage drawn = icon.pixmap(QSize(side, side)).toImage();
        QCOMPARE(drawn.size(), QSize(side, side));
        // The accent-blue square with its rounded corners clear, and the white dock across it.
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
        const QColor middle = drawn.pixelColor(side / 2, side * 3 / 8);
        QVERIFY2(middle.red() < 20 && std::abs(middle.green() - 122) < 20 && middle.blue() > 235,
                 qPrintable(middle.name()));
        if (side >= 30) {
            const QColor dock = drawn.pixelColor(QPointF(side * 0.24, side * 0.68).toPoint());
            QVERIFY2(dock.red() > 230 && dock.green() > 230 && dock.blue() > 230, qPrintable(dock.name()));
        }
    }
    QVERIFY2(!formatPluginLoaded(), "a picture format plugin was loaded");
}

void AppIconTest::withoutAPictureIsTheGenericApplicationIcon()
{
    const QIcon icon = Theme::appIcon(QStringLiteral(":/halvorn/theme/none.svg"));
    QVERIFY(!icon.isNull());
    const QImage own = Theme::appIcon().pixmap(QSize(48, 48)).toImage();
    QVERIFY(icon.pixmap(QSize(48, 48)).toImage() != own);
    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                               QStringLiteral("icons/Adwaita/48x48/mimetypes/application-x-executable.png"))
            .isEmpty()) {
        QSKIP("this machine has no Adwaita icon theme");
    }
    QVERIFY(icon.availableSizes().contains(QSize(48, 48)));
    for (const QSize &size : icon.availableSizes()) {
        QCOMPARE(icon.pixmap(size).size(), size);
    }
    // A size between two pictures comes from the larger one, made smaller.
    const QImage drawn = icon.pixmap(QSize(40, 40)).toImage();
    QCOMPARE(drawn.size(), QSize(40, 40));
    QVERIFY(qAlpha(drawn.pixel(20, 20)) > 0);
    QVERIFY2(!formatPluginLoaded(), "a picture format plugin was loaded");
}

// The generic icon's files are looked for in the user's own folders first: one larger than any
// icon is passed over where it is drawn, never read whole and decoded.
void AppIconTest::anOversizedFileInTheUsersIconThemeIsPassedOver()
{
    QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&before] { qputenv("XDG_DATA_HOME", before); });
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString folder = home.filePath(QStringLiteral("icons/Adwaita/48x48/mimetypes"));
    QVERIFY(QDir().mkpath(folder));
    QImage square(48, 48, QImage::Format_ARGB32);
    square.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && square.save(&buffer, "png"));
    QFile file(folder + QStringLiteral("/application-x-executable.png"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A whole picture, then more bytes than an icon ever has.
    QVERIFY(file.write(png + QByteArray(3 * 1024 * 1024, '\0')) > 3 * 1024 * 1024);
    file.close();

    const QIcon icon = Theme::appIcon(QStringLiteral(":/halvorn/theme/none.svg"));
    QVERIFY(icon.pixmap(QSize(48, 48)).isNull());
}

QTEST_MAIN(AppIconTest)
#include "AppIconTest.moc"
