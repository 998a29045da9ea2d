#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using XTools::windowNamed;

void appIconXdotool(const QStringList &arguments)
{
    XTools::run(u"xdotool"_s, arguments);
}

// How many pixels of the area are close to the colour.
int pixelsOf(const QRect &area, const QColor &colour)
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (std::abs(qRed(line[x]) - colour.red()) + std::abs(qGreen(line[x]) - colour.green())
                    + std::abs(qBlue(line[x]) - colour.blue())
                < 24) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

// The whole program on a virtual X server with a window manager: a launcher's menu opens the
// app icon editor, a picture is chosen in the open panel and applied, and the launcher on the
// dock then draws it.
class AppIconX11Test : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString configPath() const { return m_home.filePath(u"data/Halvorn/config.json"_s); }
    QJsonObject savedIcons() const
    {
        const QJsonObject saved = QJsonDocument::fromJson(readFile(configPath())).object();
        return saved.value(u"desktop"_s).toObject().value(u"customAppIcons"_s).toObject();
    }

private Q_SLOTS:
    void appliedPictureShowsOnTheLauncher()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        const QProcessEnvironment env = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!env.isEmpty());
        const QString entry = m_home.filePath(u"data/applications/halvorn-test-notes.desktop"_s);
        QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nName=Notes\nExec=/bin/true\n"));
        const QColor magenta(255, 0, 255);
        const QString picture = m_home.filePath(u"pictures/magenta.png"_s);
        QVERIFY(writeFile(picture, Pictures::png(Pictures::solid(128, 128, magenta))));

        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.alignment = u"left"_s;
        configuration.edgeGap = 0;
        configuration.profiles[0].widgets
            = { DockWidget { QUuid::createUuid(), u"appLauncher"_s, u"Notes"_s, { { u"path"_s, entry } } } };
        Persistence::save(configuration, configPath());

        RunningDock halvorn(env);
        QVERIFY(halvorn.started());
        const QRect dock = RunningDock::settledWindow();
        QVERIFY(!dock.isEmpty());
        QCOMPARE(pixelsOf(dock, magenta), 0);

        // The launcher's menu: "Open Notes", "Edit Widget…", then "App Icon…".
        appIconXdotool(
            { u"mousemove"_s, QString::number(dock.left() + 40), QString::number(dock.center().y()) });
        appIconXdotool({ u"click"_s, u"3"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!XTools::shownMenu().isEmpty(), 10000);
        appIconXdotool({ u"key"_s, u"Down"_s, u"Down"_s, u"Down"_s, u"Return"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"App Icon"_s).isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(XTools::activeWindowName(), u"App Icon"_s, 10000);

        // "Choose Picture…" has the focus; the open panel asks for a picture for Notes.
        appIconXdotool({ u"key"_s, u"space"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"Pick a picture for Notes."_s).isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(XTools::activeWindowName(), u"Pick a picture for Notes."_s, 10000);
        appIconXdotool({ u"type"_s, u"--delay"_s, u"20"_s, picture });
        appIconXdotool({ u"key"_s, u"Return"_s });
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Pick a picture for Notes."_s).isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(XTools::activeWindowName(), u"App Icon"_s, 10000);

        // The picture is read off the main thread, and Return does nothing until it is there: on
        // a busy machine that is well after the panel has gone. The editor shows it once it is.
        QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(windowNamed(u"App Icon"_s), magenta) > 400, 10000);

        // Return is "Use This Picture".
        appIconXdotool({ u"key"_s, u"Return"_s });
        QTRY_VERIFY_WITH_TIMEOUT(savedIcons().contains(u"halvorn-test-notes"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(dock, magenta) > 400, 10000);
    }
};

QTEST_MAIN(AppIconX11Test)
#include "AppIconX11Test.moc"
