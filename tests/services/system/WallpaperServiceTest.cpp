/*
 * Checks the rotation rules of WallpaperCycle as plain functions over tables, then the service
 * that uses them through a Rig of fake setter, screen list and clock. A call to apply or tick
 * leads either to a call on the recording setter and an applied signal with widget id, picture
 * path and time stamp, or to a sentence in error. The service does not store the new picture in
 * the test's widget: the test copies it from the signal into the options before the next step.
 * Results that may arrive later are awaited with QTRY_COMPARE, while immediate refusals are
 * compared directly.
 */
#include "services/system/WallpaperService.h"

#include "model/configuration/WidgetOption.h"
#include "services/system/WallpaperCycle.h"
#include "support/ManualClock.h"
#include "support/SystemFakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The desktop picture rotation: choosing the next picture, the period, when a widget is due,
// and applying a picture through a recording setter, with images in a temporary folder and a
// frozen clock.
class WallpaperServiceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString a, b, c;

    // Writes a small but genuine PNG, because the service passes over files that are no image, and
    // returns its full path for use in a widget's list.
    QString image(const QString &name)
    {
        const QString path = m_folder.filePath(name);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(path, "PNG");
        return path;
    }

    // Builds a wallpaper widget holding just the given options, so that an option left out is
    // really missing and its default applies. The fresh id lets a test tell from the applied
    // signal which widget was served.
    static DockWidget widget(const QMap<QString, QString> &options)
    {
        DockWidget result;
        result.id = QUuid::createUuid();
        result.kind = u"wallpaper"_s;
        for (auto it = options.cbegin(); it != options.cend(); ++it) {
            result.options.insert(it.key(), it.value());
        }
        return result;
    }

    // A service with everything it depends on. The members are initialised in the order they stand
    // in, so the clock, setter and screens exist before the service that takes them, and the spy
    // comes after the service it listens to. Destruction runs the other way round.
    struct Rig
    {
        ManualClock clock;
        // Owned by the service through the unique_ptr below; this plain pointer is kept to look
        // into the recorded calls and must not be deleted here.
        RecordingSetter *setter = new RecordingSetter;
        // The first value of a pair is the identifier a widget stores, the second the output name
        // the setter receives.
        QList<WallpaperService::Screen> screens { { u"DELL-1"_s, u"DP-1"_s }, { u"LG-2"_s, u"HDMI-1"_s } };
        // The screens are handed over as a function that reads the member on each call, so a test
        // can change the list after construction. It captures this, which ties the service to the
        // Rig's address.
        WallpaperService service { std::unique_ptr<DesktopPictureSetter>(setter), [this] { return screens; },
                                   clock };
        QSignalSpy applied { &service, &WallpaperService::applied };
    };

private Q_SLOTS:
    // Runs once before the tests, which therefore share the three pictures and must leave them
    // unchanged.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        a = image(u"a.png"_s);
        b = image(u"b.png"_s);
        c = image(u"c.png"_s);
    }

    void nextFollowsTheList_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("c wraps to a") << QStringList { "a", "b", "c" } << "c"
                                      << "a";
        QTest::newRow("b gives c") << QStringList { "a", "b", "c" } << "b"
                                   << "c";
        QTest::newRow("an unlisted current gives the first") << QStringList { "a", "b", "c" } << "z"
                                                             << "a";
        QTest::newRow("no current gives the first") << QStringList { "a", "b", "c" } << ""
                                                    << "a";
        // The current a matches at index 0, so the next is b; matching the later a at index 2
        // would have given c.
        QTest::newRow("the first duplicate decides") << QStringList { "a", "b", "a", "c" } << "a"
                                                     << "b";
        QTest::newRow("one picture stays") << QStringList { "a" } << "a"
                                           << "a";
        QTest::newRow("none") << QStringList {} << "a"
                              << "";
    }

    void nextFollowsTheList()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        // An empty list has no next picture, and value_or turns that into the empty string the
        // last row expects.
        QCOMPARE(WallpaperCycle::next(paths, current).value_or(QString()), expected);
    }

    // The interval is in minutes and may have a fraction: 2.5 gives 2.5 * 60 000 = 150 000 ms, and
    // 1.005 gives 60 300. Numbers are held between 1 and 1440 minutes, so 0 and -5 become 60 000
    // and 5000 becomes one day. Missing text and text that is no finite number fall back to 30
    // minutes.
    void periodFromTheInterval_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("missing") << QString() << qint64(1'800'000);
        QTest::newRow("0") << "0" << qint64(60'000);
        QTest::newRow("-5") << "-5" << qint64(60'000);
        QTest::newRow("2.5") << "2.5" << qint64(150'000);
        QTest::newRow("1.005") << "1.005" << qint64(60'300);
        QTest::newRow("1439") << "1439" << qint64(86'340'000);
        QTest::newRow("1440") << "1440" << qint64(86'400'000);
        QTest::newRow("5000") << "5000" << qint64(86'400'000);
        QTest::newRow("abc") << "abc" << qint64(1'800'000);
        QTest::newRow("nan") << "nan" << qint64(1'800'000);
    }

    void periodFromTheInterval()
    {
        QFETCH(QString, interval);
        QFETCH(qint64, milliseconds);
        QMap<QString, QString> options;
        // A null string stands for a missing option, so the key is left out altogether instead of
        // being stored with empty text.
        if (!interval.isNull()) {
            options.insert(WidgetOption::wallpaperInterval, interval);
        }
        QCOMPARE(qint64(WallpaperCycle::period(widget(options)).count()), milliseconds);
    }

    // A widget is due when its last change plus the period is not later than now. Half a second
    // decides the first row: 1799999400.5 + 600 is 1800000000.5, just after the clock, whereas
    // 1799999400.0 + 600 meets it exactly and is due.
    void dueOnceThePeriodHasPassed_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<qint64>("secondsLater");
        QTest::addColumn<bool>("due");
        // The clock stands at 1 800 000 000; the period is 10 minutes.
        QTest::newRow("just short") << "1799999400.5" << qint64(0) << false;
        QTest::newRow("exactly the period") << "1799999400.0" << qint64(0) << true;
        QTest::newRow("never stamped") << QString() << qint64(0) << true;
        // Due at 1800000300 + 600 = 1800000900. With 600 seconds added the clock stands at
        // 1800000600 and the widget waits; with 900 added it has reached that instant.
        QTest::newRow("a stamp in the future waits for it plus the period")
            << "1800000300.0" << qint64(600) << false;
        QTest::newRow("the future stamp's period passed") << "1800000300.0" << qint64(900) << true;
    }

    void dueOnceThePeriodHasPassed()
    {
        QFETCH(QString, last);
        QFETCH(qint64, secondsLater);
        QFETCH(bool, due);
        QMap<QString, QString> options { { WidgetOption::wallpaperInterval, "10" } };
        if (!last.isNull()) {
            options.insert(WidgetOption::lastWallpaperChange, last);
        }
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC).addSecs(secondsLater);
        QCOMPARE(WallpaperCycle::isDue(widget(options), now), due);
    }

    // Stamps are seconds since the epoch with a decimal part that is there even for whole seconds:
    // 1 800 000 000 250 ms gives 1800000000.25, and the full second gives 1800000000.0.
    void stampsReadBack()
    {
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1'800'000'000'250, Qt::UTC);
        QCOMPARE(WallpaperCycle::stamp(instant), u"1800000000.25"_s);
        QCOMPARE(WallpaperCycle::stamp(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)),
                 u"1800000000.0"_s);
    }

    // Rotation through a, b, c: each apply moves on from the stored current picture.
    void appliesInOrderAndStampsTheRealTime()
    {
        Rig rig;
        DockWidget w = widget({ { WidgetOption::wallpapers, QStringList { a, b, c }.join('\n') } });
        QStringList shown;
        // Four steps over three pictures, to see the wrap. The widget starts without a current
        // picture, which gives a; the fourth step starts from c and comes back to a.
        for (int step = 0; step < 4; ++step) {
            rig.service.apply(w);
            QTRY_COMPARE(rig.applied.size(), step + 1);
            const QList<QVariant> signal = rig.applied.at(step);
            QCOMPARE(signal.at(0).toUuid(), w.id);
            // Stands in for the owner of the widget, who has to keep the new picture. Without this
            // line each step would start from no current picture and show a again.
            w.options.insert(WidgetOption::currentWallpaper, signal.at(1).toString());
            shown.append(QFileInfo(signal.at(1).toString()).fileName());
            QCOMPARE(signal.at(2).toString(), WallpaperCycle::stamp(rig.clock.now()));
        }
        QCOMPARE(shown, (QStringList { "a.png", "b.png", "c.png", "a.png" }));
        // Every display at once.
        QCOMPARE(rig.setter->calls.first().output, QString());
        QVERIFY(rig.service.error().isEmpty());
    }

    // Every row is a list as a widget stores it, one name to a line. The search goes down the list
    // to the first line that names a readable image; when there is none, apply reports an error.
    void refusesWhatIsNoImage_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a folder and a text file are passed over") << "folder\nnotes.txt\nb.png"
                                                                  << "b.png";
        // Splitting at the newline leaves "a.png " and "a.png" followed by a carriage return.
        // Names are taken as they stand, without trimming, so neither matches the file a.png and
        // c.png is chosen.
        QTest::newRow("a line with a trailing space or carriage return names no file")
            << "a.png \na.png\r\nc.png"
            << "c.png";
        QTest::newRow("blank lines are skipped") << "\n\nc.png\n"
                                                 << "c.png";
        QTest::newRow("only missing files") << "gone.png\nfolder"
                                            << "";
    }

    void refusesWhatIsNoImage()
    {
        QFETCH(QString, listed);
        QFETCH(QString, expected);
        QDir(m_folder.path()).mkpath(u"folder"_s);
        QFile notes(m_folder.filePath(u"notes.txt"_s));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        notes.close();
        QStringList paths;
        for (const QString &line : listed.split('\n')) {
            // A blank line stays blank; joined to the folder it would become the folder's own path
            // and test something else.
            paths.append(line.isEmpty() ? line : m_folder.filePath(line));
        }
        Rig rig;
        // The current picture is a, but no row lists exactly that path, so the search starts at
        // the first line.
        const DockWidget w = widget(
            { { WidgetOption::wallpapers, paths.join('\n') }, { WidgetOption::currentWallpaper, a } });
        QSignalSpy changed(&rig.service, &WallpaperService::changed);
        rig.service.apply(w);
        // Nothing is awaited here: with no usable picture, apply must refuse before it returns,
        // and the setter must not have been asked.
        if (expected.isEmpty()) {
            QCOMPARE(rig.service.error(), u"Choose an available image first."_s);
            QVERIFY(rig.setter->calls.isEmpty());
            QVERIFY(rig.applied.isEmpty());
            return;
        }
        QTRY_COMPARE(rig.applied.size(), 1);
        QCOMPARE(rig.setter->calls.size(), 1);
        QCOMPARE(QFileInfo(rig.setter->calls.first().path).fileName(), expected);
    }

    // The error column decides which outcome a row expects: with a sentence, no picture is set;
    // without one, the output column is the name the setter must receive. An empty output means
    // all displays.
    void targetsTheChosenDisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("eachDisplay");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("one display by its identifier") << "LG-2" << true << "HDMI-1" << QString();
        QTest::newRow("all") << "all" << true << "" << QString();
        QTest::newRow("an unplugged display fails while others are connected")
            << "GONE-3" << true << QString() << "The selected display is not connected.";
        // LG-2 is connected, so this refusal comes solely from eachDisplay being false.
        QTest::newRow("a desktop with one picture refuses a single display")
            << "LG-2" << false << QString()
            << "This desktop shows one picture on every display. Choose All displays.";
    }

    void targetsTheChosenDisplay()
    {
        QFETCH(QString, display);
        QFETCH(bool, eachDisplay);
        QFETCH(QString, output);
        QFETCH(QString, error);
        Rig rig;
        rig.setter->eachDisplay = eachDisplay;
        const DockWidget w
            = widget({ { WidgetOption::wallpapers, a }, { WidgetOption::wallpaperDisplay, display } });
        rig.service.apply(w);
        // For the refusals the sentence is awaited first. Once it is there the attempt is over,
        // and the empty lists show that neither the setter was called nor a change announced.
        if (!error.isEmpty()) {
            QTRY_COMPARE(rig.service.error(), error);
            QVERIFY(rig.setter->calls.isEmpty());
            QVERIFY(rig.applied.isEmpty());
            return;
        }
        QTRY_COMPARE(rig.applied.size(), 1);
        QCOMPARE(rig.setter->calls.size(), 1);
        QCOMPARE(rig.setter->calls.first().output, output);
    }

    // The setter itself refuses here. No applied signal follows, so the widget's owner gets no new
    // picture or stamp to store, and the next attempt starts from the same place. The service must
    // also be out of its applying state, or the second call could not go through.
    void aRefusalKeepsTheRotationWhereItWas()
    {
        Rig rig;
        rig.setter->refusal = u"The desktop picture could not be set."_s;
        rig.service.apply(widget({ { WidgetOption::wallpapers, a } }));
        QTRY_COMPARE(rig.service.error(), u"The desktop picture could not be set."_s);
        QVERIFY(rig.applied.isEmpty());
        QVERIFY(!rig.service.isApplying());
        // The next success clears the message.
        rig.setter->refusal.clear();
        rig.service.apply(widget({ { WidgetOption::wallpapers, a } }));
        QTRY_COMPARE(rig.applied.size(), 1);
        QVERIFY(rig.service.error().isEmpty());
    }

    void noScreenAtAll()
    {
        Rig rig;
        // Cleared after the service was built: the list is asked for when a picture is applied.
        // Even a widget that names no display is refused when there is none at all.
        rig.screens.clear();
        rig.service.apply(widget({ { WidgetOption::wallpapers, a } }));
        QCOMPARE(rig.service.error(), u"The selected display is not connected."_s);
    }

    // The minute's check rotates only the first cycling wallpaper widget of the list it gets,
    // with the frozen instant it is given.
    void tickRotatesTheFirstCyclingWidget()
    {
        Rig rig;
        const DockWidget off
            = widget({ { WidgetOption::wallpapers, a }, { WidgetOption::cycleWallpaper, "false" } });
        // Last changed at 1000 with a period of 5 minutes, so it is due at 1000 + 300 = 1300.
        DockWidget first = widget({ { WidgetOption::wallpapers, QStringList { a, b }.join('\n') },
                                    { WidgetOption::cycleWallpaper, "true" },
                                    { WidgetOption::wallpaperInterval, "5" },
                                    { WidgetOption::lastWallpaperChange, "1000.0" } });
        // This widget has no stamp and would be due at once. It must still not be touched, since
        // the first cycling widget comes before it whether or not that one is due.
        const DockWidget second
            = widget({ { WidgetOption::wallpapers, c }, { WidgetOption::cycleWallpaper, "true" } });
        // Has the cycling option but another kind, so the kind has to be checked as well as the
        // option.
        DockWidget other;
        other.kind = u"clock"_s;
        other.options.insert(WidgetOption::cycleWallpaper, u"true"_s);

        const QDateTime frozen = QDateTime::fromSecsSinceEpoch(1000 + 299, Qt::UTC);
        // At 1299 the first widget is one second short and nothing is set; the second call, at
        // 1300, rotates it.
        rig.service.tick({ other, off, first, second }, frozen);
        QCOMPARE(rig.setter->calls.size(), 0);
        rig.service.tick({ other, off, first, second }, frozen.addSecs(1));
        QTRY_COMPARE(rig.applied.size(), 1);
        QCOMPARE(rig.applied.first().at(0).toUuid(), first.id);
        // The widget stores no current picture, so its rotation begins with the first of its list.
        QCOMPARE(rig.setter->calls.first().path, a);
        // Stamped with the clock's real time, not the frozen instant.
        QCOMPARE(rig.applied.first().at(2).toString(), WallpaperCycle::stamp(rig.clock.now()));
    }
};

QTEST_GUILESS_MAIN(WallpaperServiceTest)
#include "WallpaperServiceTest.moc"
