#include "model/catalog/Catalog.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "support/Files.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;
using XTools::windowNamed;

void xdotool(const QStringList &arguments)
{
    run(u"xdotool"_s, arguments);
}

void pointAt(const QPoint &point)
{
    xdotool({ u"mousemove"_s, QString::number(point.x()), QString::number(point.y()) });
}

} // namespace

// The whole program on a virtual X server with a window manager: a card of the library dragged
// with the pointer onto the dock becomes a tile there and is saved.
class LibraryDragX11Test : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString configPath() const { return m_home.filePath(u"data/Halvorn/config.json"_s); }

    QStringList savedKinds() const
    {
        const QJsonObject saved = QJsonDocument::fromJson(readFile(configPath())).object();
        QStringList kinds;
        for (const QJsonValue &profile : saved.value(u"profiles"_s).toArray()) {
            for (const QJsonValue &widget : profile.toObject().value(u"widgets"_s).toArray()) {
                kinds.append(widget.toObject().value(u"kind"_s).toString());
            }
        }
        return kinds;
    }

private Q_SLOTS:
    void aCardDroppedOnTheDockBecomesATile()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        const QProcessEnvironment env = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!env.isEmpty());

        // An empty dock at the left of the bottom edge, always shown.
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.alignment = u"left"_s;
        configuration.edgeGap = 0;
        configuration.profiles[0].widgets.clear();
        Persistence::save(configuration, configPath());

        RunningDock halvorn(env);
        QVERIFY(halvorn.started());
        QRect dock = RunningDock::settledWindow();
        QVERIFY(!dock.isEmpty());

        // Its add button, alone in the row, opens the library.
        pointAt(QPoint(dock.center().x(), dock.bottom() - 42));
        xdotool({ u"click"_s, u"1"_s });
        QRect library;
        QTRY_VERIFY_WITH_TIMEOUT(!(library = windowNamed(u"Widgets"_s)).isEmpty(), 10000);
        QTest::qWait(500);
        library = windowNamed(u"Widgets"_s);

        // "cpu" in the search field leaves the CPU card first in the grid: right of the
        // 196-point sidebar and its divider, below the header.
        pointAt(library.topLeft() + QPoint(100, 14 + 14));
        xdotool({ u"click"_s, u"1"_s });
        xdotool({ u"type"_s, u"--delay"_s, u"50"_s, u"cpu"_s });
        QTest::qWait(500);
        const double cardWidth = Catalog::find(u"cpu"_s).width;
        const QPoint card = library.topLeft() + QPoint(196 + 1 + 18 + int(cardWidth / 2), 18 + 22 + 16 + 32);

        pointAt(card);
        xdotool({ u"mousedown"_s, u"1"_s });
        QTest::qWait(300);
        // Out of the card in small steps, as a hand would, then onto the dock and a little
        // about on it, so that the dock has answered before the button goes up.
        for (int step = 1; step <= 10; ++step) {
            pointAt(card + QPoint(step * 3, step * 3));
            QTest::qWait(30);
        }
        const QPoint target(dock.center().x(), dock.center().y());
        for (int step = 1; step <= 10; ++step) {
            pointAt(card + (target - card) * step / 10);
            QTest::qWait(150);
        }
        for (int step = 1; step <= 5; ++step) {
            pointAt(target + QPoint(step * 2, 0));
            QTest::qWait(150);
        }
        QTest::qWait(1000);
        xdotool({ u"mouseup"_s, u"1"_s });

        QTRY_VERIFY_WITH_TIMEOUT(savedKinds().contains(u"cpu"_s), 10000);
        QCOMPARE(savedKinds(), QStringList { u"cpu"_s });
        // The dock grew by the new tile.
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Halvorn Dock"_s).width() > dock.width(), 10000);
    }
};

QTEST_MAIN(LibraryDragX11Test)
#include "LibraryDragX11Test.moc"
