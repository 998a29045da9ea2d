/*
 * Starts the built program in a temporary home and checks it from outside: clicks and drags go in
 * through xdotool, and results come back as window geometry, screen pixels and files. The setup
 * writes a launcher entry, a calendar, a browser script and a configuration before the process
 * starts, since these files and the environment are how the test hands it its fixtures. One
 * process and one widget list serve the whole run, so each test inherits what the previous one
 * left on the screen and on disk. The reordering test has to stay last, because tile positions are
 * worked out from the original widget order.
 */
#include "model/catalog/Catalog.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "model/dock/DockMetrics.h"
#include "model/shell/WidgetPanelPlacement.h"
#include "support/Files.h"
#include "support/ProcessSignal.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"
#include "ui/theme/ThemeColor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;
using XTools::windowNamed;

void xdotool(const QStringList &arguments)
{
    run(u"xdotool"_s, arguments);
}

// Gives the widget a fresh id, by which savedOrder() can later be matched against m_widgets.
DockWidget x11ViewWidget(const QString &kind, QMap<QString, QString> options = {})
{
    return DockWidget { QUuid::createUuid(), kind, {}, std::move(options) };
}

// Where the screen shows a colour inside an area; empty when it does not.
QRect shownIn(const QRect &area, const QColor &colour)
{
    // Window 0 is the whole desktop, so the grab holds whatever is visible there, and the area is
    // in desktop coordinates.
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are added up: one of 4, 4 and 3 gives 11 and matches,
            // while 4, 4 and 4 gives 12 and does not. The tolerance absorbs small rendering
            // differences.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 12) {
                // Grows a bounding box, not an exact shape: matches at (2,3) and (10,5) give a box
                // at (2,3), 9 wide and 3 high. Its centre need not be a matching pixel.
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    // Back to desktop coordinates, ready for xdotool. Moving an empty rectangle leaves it empty,
    // so callers can still test isEmpty().
    return found.translated(area.topLeft());
}

} // namespace

// The whole program on a virtual X server with a window manager, driven with the pointer.
class DockViewX11Test : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_halvorn;
    // In the order written to the configuration. tileCentre() and the tests address tiles by index
    // here, and the list is not updated after a drag.
    QList<DockWidget> m_widgets;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = m_environment;
        env.insert(u"BROWSER"_s, m_home.filePath(u"browser"_s));
        return env;
    }
    QString configPath() const { return m_home.filePath(u"data/Halvorn/config.json"_s); }
    QString marker() const { return m_home.filePath(u"launched"_s); }
    // Where the stand-in web browser writes each link it is given.
    QString browsed() const { return m_home.filePath(u"browsed"_s); }

    // The centre of a tile on the screen: the dock stands at the left, tiles from 10 points in.
    QPoint tileCentre(int index) const
    {
        // Looked up on each call, so the result follows the dock if it has moved or changed size.
        const QRect dock = windowNamed(u"Halvorn Dock"_s);
        double x = DockMetrics::rowPadding;
        for (int i = 0; i < index; ++i) {
            // Each earlier tile takes its catalogue width plus a gap of 7. With widths of 50 and
            // 100, the centre of tile 1 lies at rowPadding + 57 + 50.
            x += Catalog::find(m_widgets.at(i).kind).width + 7;
        }
        x += Catalog::find(m_widgets.at(index).kind).width / 2;
        return dock.topLeft() + QPoint(int(x), int(DockMetrics::rowPadding + DockMetrics::tileHeight / 2));
    }

    // Joins the widget ids of the saved profiles into one list, in file order. Content that does
    // not parse yields an empty list, so a caller that polls simply tries again.
    QList<QUuid> savedOrder() const
    {
        const QJsonObject saved = QJsonDocument::fromJson(readFile(configPath())).object();
        QList<QUuid> ids;
        for (const QJsonValue &profile : saved.value(u"profiles"_s).toArray()) {
            for (const QJsonValue &shown : profile.toObject().value(u"widgets"_s).toArray()) {
                ids.append(QUuid::fromString(shown.toObject().value(u"id"_s).toString()));
            }
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        m_environment = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!m_environment.isEmpty());

        // An application of the test's own: starting it leaves a file behind.
        const QString entry = m_home.filePath(u"data/applications/halvorn-test-app.desktop"_s);
        QVERIFY(writeFile(entry,
                          "[Desktop Entry]\nType=Application\nName=Test App\nExec=/usr/bin/touch "
                              + QFile::encodeName(marker()) + "\n"));

        // A meeting with a link two hours from now, in the desktop's calendar.
        const auto utc = [](const QDateTime &time) {
            // The quoted T and Z are literal characters: 3:04:05 on 2 January 2030 becomes
            // 20300102T030405Z. The time is converted to UTC first because the Z says so.
            return time.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
        };
        const QDateTime meeting = QDateTime::currentDateTimeUtc().addSecs(2 * 3600);
        QVERIFY(writeFile(m_home.filePath(u"data/evolution/calendar/system/calendar.ics"_s),
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Test//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:review@test\r\nDTSTAMP:"
                              + utc(meeting) + "\r\nDTSTART:" + utc(meeting)
                              + "\r\nDTEND:" + utc(meeting.addSecs(1800))
                              + "\r\nSUMMARY:Design review\r\nURL:https://zoom.us/j/5550100\r\n"
                                "END:VEVENT\r\nEND:VCALENDAR\r\n"));
        // Links the program opens go to a stand-in browser.
        const QString browser = m_home.filePath(u"browser"_s);
        // Appends one line per link, so comparing the whole file also shows that a link was opened
        // exactly once.
        QVERIFY(writeFile(browser,
                          "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(browsed()) + "'\n"));
        // The script needs the execute bit before it can be run as a program.
        QVERIFY(QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        m_widgets
            = { x11ViewWidget(u"appLauncher"_s, { { u"path"_s, entry } }), x11ViewWidget(u"todayClock"_s),
                x11ViewWidget(u"weatherCurrent"_s), x11ViewWidget(u"calendarMeetingDetail"_s) };
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.alignment = u"left"_s;
        configuration.edgeGap = 0;
        configuration.profiles[0].widgets = m_widgets;
        // Must be on disk before the process starts, as the tile positions computed here rely on
        // these widgets and this alignment.
        Persistence::save(configuration, configPath());

        m_halvorn.setProcessEnvironment(environment());
        m_halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_halvorn.start(QStringLiteral(HALVORN_EXECUTABLE), {});
        QVERIFY(m_halvorn.waitForStarted());
        // waitForStarted() only tells that the process runs; its window appears later and has to
        // be polled for.
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"Halvorn Dock"_s).isEmpty(), 20000);
        // Let the dock come to rest.
        QTest::qWait(1000);
    }

    void cleanupTestCase()
    {
        // The process may not be running if the setup failed early or it has already ended.
        // Otherwise it must exit within 20 seconds of SIGTERM, or the run fails.
        if (m_halvorn.state() != QProcess::NotRunning) {
            signalProcess(m_halvorn.processId(), SIGTERM);
            QVERIFY(m_halvorn.waitForFinished(20000));
        }
    }

    void clickOnALauncherStartsItsApp()
    {
        const QPoint launcher = tileCentre(0);
        xdotool({ u"mousemove"_s, QString::number(launcher.x()), QString::number(launcher.y()) });
        xdotool({ u"click"_s, u"1"_s });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker()), 20000);
    }

    void clickOnAPanelKindOpensItsPanel()
    {
        // The clock stands near the left edge: its panel is held 8 points inside it.
        const QPoint clock = tileCentre(1);
        xdotool({ u"mousemove"_s, QString::number(clock.x()), QString::number(clock.y()) });
        xdotool({ u"click"_s, u"1"_s });
        QRect panel;
        QTRY_VERIFY_WITH_TIMEOUT(!(panel = windowNamed(u"Today"_s)).isEmpty(), 20000);
        // Asks again until the panel has reached its place, and keeps that last geometry for the
        // checks below.
        QTRY_COMPARE_WITH_TIMEOUT((panel = windowNamed(u"Today"_s)).x(), int(WidgetPanelPlacement::margin),
                                  5000);
        QCOMPARE(panel.width(), int(WidgetPanelPlacement::width));
        QVERIFY2(panel.height() >= WidgetPanelPlacement::minimumHeight
                     && panel.height() <= WidgetPanelPlacement::maximumHeight,
                 qPrintable(QString::number(panel.height())));
        // Standing 65 points above the pointer (to the pixel the pointer's centre rounds to).
        QVERIFY(std::abs(panel.bottom() + 1 - (clock.y() - WidgetPanelPlacement::abovePointer)) <= 1);
    }

    void joinOnAMeetingTileOpensTheMeeting()
    {
        // The pointer rests on Join, where the tile has grown under it.
        const QPoint centre = tileCentre(3);
        // A fixed search width of 180 around the tile's centre, not the catalogue width.
        const QSize size(180, int(DockMetrics::tileHeight));
        const QRect tile(centre - QPoint(size.width() / 2, size.height() / 2), size);
        const QColor electric = ThemeColor::electric().resolve(ColorScheme::dark);
        const QString panel = Catalog::find(m_widgets.at(3).kind).name;
        QRect join;
        QTRY_VERIFY_WITH_TIMEOUT(!(join = shownIn(tile, electric)).isEmpty(), 30000);
        xdotool({ u"mousemove"_s, QString::number(join.center().x()), QString::number(join.center().y()) });
        QTest::qWait(600);
        // Hovering may have moved the button, so it is searched for again before the click. The
        // area gains 8 on the left, right and top but nothing at the bottom: 180 wide becomes 196.
        join = shownIn(tile.adjusted(-8, -8, 8, 0), electric);
        QVERIFY(!join.isEmpty());
        xdotool({ u"mousemove"_s, QString::number(join.center().x()), QString::number(join.center().y()) });
        xdotool({ u"click"_s, u"1"_s });
        QTRY_COMPARE_WITH_TIMEOUT(readFile(browsed()), QByteArray("https://zoom.us/j/5550100\n"), 20000);
        // The press was Join's: the tile's panel stays closed.
        QTest::qWait(1000);
        // Checked once after a full second, because a polled check for absence would pass at once,
        // before a late panel could appear.
        QVERIFY(windowNamed(panel).isEmpty());

        // Anywhere else on the tile, a press opens the panel.
        xdotool({ u"mousemove"_s, QString::number(tile.left() + 20), QString::number(tile.top() + 16) });
        xdotool({ u"click"_s, u"1"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(panel).isEmpty(), 20000);
        // Still a single line: the second press opened the panel without opening the link again.
        QCOMPARE(readFile(browsed()), QByteArray("https://zoom.us/j/5550100\n"));
    }

    void dragReordersTiles()
    {
        const QPoint from = tileCentre(1);
        // Aims 20 pixels beyond the centre of the neighbouring tile, so the drag clearly passes
        // it.
        const QPoint to = tileCentre(2) + QPoint(20, 0);
        xdotool({ u"mousemove"_s, QString::number(from.x()), QString::number(from.y()) });
        xdotool({ u"mousedown"_s, u"1"_s });
        for (int step = 1; step <= 10; ++step) {
            // Multiplies before dividing, so rounding does not add up and step 10 lands exactly on
            // the target. For a distance of 204, dividing first would give steps of 20 and stop 4
            // short.
            const QPoint at = from + (to - from) * step / 10;
            xdotool({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()) });
            // Spreads the movement over about 300 ms, so that the program can see a drag in
            // progress and not one jump.
            QTest::qWait(30);
        }
        xdotool({ u"mouseup"_s, u"1"_s });
        // Tiles 1 and 2 have changed places; the outer two stay where they were.
        const QList<QUuid> expected { m_widgets.at(0).id, m_widgets.at(2).id, m_widgets.at(1).id,
                                      m_widgets.at(3).id };
        // The order is read from the configuration file, which another process writes in its own
        // time, hence the polling.
        QTRY_COMPARE_WITH_TIMEOUT(savedOrder(), expected, 20000);
    }
};

QTEST_MAIN(DockViewX11Test)
#include "DockViewX11Test.moc"
