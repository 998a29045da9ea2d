/*
 * Checks the snapshot mode at two levels: most tests call Snapshot, Chrome, Diagnostics and
 * captureOffscreen within the test process, while wholeRun starts the built executable and
 * inspects what it leaves on disk. Tests that need a store build their own Scene, and those that
 * write work in temporary folders, so no result passes from one test to the next. What the
 * in-process tests do share is the environment, which decides where a report goes by default;
 * ScopedVariable changes it and puts it back when the scope ends. Expected colours, sizes and file
 * names are compared exactly, and tolerances appear where real rendering is measured.
 */
#include "ui/diagnostics/Snapshot.h"

#include "model/catalog/Catalog.h"
#include "model/common/JsonWriter.h"
#include "model/dock/DockMetrics.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/icons/AssetStore.h"
#include "services/system/SystemMetrics.h"
#include "store/AppStore.h"
#include "ui/diagnostics/Chrome.h"
#include "ui/diagnostics/Diagnostics.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/shell/MenuBarPanelView.h"
#include "ui/theme/ThemeColor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Sets an environment variable for one scope.
class ScopedVariable
{
public:
    // The name is kept as a bare pointer, so it must outlive the object; the string literals
    // passed here do. The old value and whether there was one are read in the initialiser list,
    // before the body overwrites them.
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        // An unset variable and an empty one both read back as an empty value, so m_had decides.
        // Without it, a variable that was unset before would come back set but empty.
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

// Qt Test finds the tests as private slots and runs them in declaration order. A slot ending in
// _data fills a table first, and the slot of the same name without the ending then runs once per
// row, so such a pair must be renamed together.
class SnapshotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sceneIsAPlainStoreThatReadTheMachine();
    void statusPanelKeepsItsOwnHeight();
    void surfacesDrawAsTheirWindowsShowThem_data();
    void surfacesDrawAsTheirWindowsShowThem();
    void densities_data();
    void densities();
    void densityTextsAndNames();
    void switches();
    void reportGoesToAPrivateFolder();
    void plantedLinkIsNotFollowed();
    void imagesAreFlattened();
    void rendererWritesOrSaysWhy();
    void wholeRun_data();
    void wholeRun();
};

// The check draws from a diagnostic store at the fixed instant that read the machine once as it
// was made, and nothing else: no made-up events, reminders, forecasts or cities.
void SnapshotTest::sceneIsAPlainStoreThatReadTheMachine()
{
    Snapshot::Scene scene;
    AppStore &store = scene.store();
    QVERIFY(store.isDiagnostic());
    // The pictures and the clipboard history are the user's own, whatever folder the store uses.
    QCOMPARE(store.assets().root(), AppStore::defaultStorageDirectory());
    QCOMPARE(store.clipboard().root(), AppStore::defaultStorageDirectory());
    QCOMPARE(scene.instant(), QDateTime(QDate(2026, 9, 10), QTime(16, 9), Qt::UTC));
    QVERIFY(store.system().snapshot().memoryTotal > 0);
    QVERIFY(store.events().isEmpty());
    QVERIFY(store.reminders().isEmpty());
    // Shows that the callback ran at all; otherwise the checks inside it could be skipped
    // unnoticed. It is set before those checks because a failing QVERIFY returns from the lambda
    // only, not from the test.
    bool drawn = false;
    QVERIFY(scene.withWidget(u"weatherCurrent"_s, [&](const DockWidget &widget) {
        drawn = true;
        QVERIFY(widget.options.isEmpty());
        // Lets the event loop run, so that anything the widget sets going while it exists has time
        // to show up in remote() before that is checked.
        QTest::qWait(100);
        QVERIFY(store.remote().isEmpty());
    }));
    QVERIFY(drawn);
    // Counted after the callback has returned: the store holds as many widgets as the first
    // profile of a default configuration, so the widget handed out for drawing must not add to
    // them.
    QCOMPARE(store.widgets().size(), DockConfiguration().profiles.first().widgets.size());
}

void SnapshotTest::statusPanelKeepsItsOwnHeight()
{
    Snapshot::Scene scene;
    // Relies on the panel being the first surface in the list; the name check below stops the test
    // if that order changes.
    const Chrome::Surface surface = Chrome::surfaces().constFirst();
    QCOMPARE(surface.name, QString("menu-bar-panel"));
    // Built only to ask for its preferred height, in points. The pictures below come from separate
    // views made by the surface.
    const int panelHeight = MenuBarPanelView(scene.store()).sizeHint().height();
    // The panel must be lower than the frame, or there would be no clear rows above and below it
    // to look for.
    QVERIFY(panelHeight > 100 && panelHeight < surface.height);
    for (const ColorScheme scheme : { ColorScheme::dark, ColorScheme::light }) {
        const std::unique_ptr<QWidget> view = surface.make(scene.store(), scheme);
        const QImage picture = captureOffscreen(*view, surface.width, surface.height, 2, scheme,
                                                std::chrono::milliseconds(50), true);
        // At 2 pixels per point, 624 by 1040 pixels is a surface of 312 by 520 points.
        QCOMPARE(picture.size(), QSize(624, 1040));
        // The panel as high as its content, in the middle of the frame; above and below it
        // nothing is drawn.
        QList<int> drawnRows;
        // Collects each row that has at least one pixel not fully transparent. The break adds a
        // row once, and rows are visited downwards, so the first and last items are the top and
        // bottom edges of what was drawn.
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) != 0) {
                    drawnRows.append(y);
                    break;
                }
            }
        }
        QVERIFY(!drawnRows.isEmpty());
        // The margin is halved in whole points and then turned into pixels. With a panel 301
        // points high in a frame of 520, 219 / 2 gives 109 points, so the top is row 218 and the
        // last row 218 + 602 - 1 = 819. The tolerance of 2 pixels is one point, which covers the
        // half point lost in the division.
        const int top = (int(surface.height) - panelHeight) / 2 * 2;
        QVERIFY2(std::abs(drawnRows.constFirst() - top) <= 2, qPrintable(QString::number(drawnRows.constFirst())));
        QVERIFY2(std::abs(drawnRows.constLast() - (top + 2 * panelHeight - 1)) <= 2,
                 qPrintable(QString::number(drawnRows.constLast())));
    }
}

void SnapshotTest::surfacesDrawAsTheirWindowsShowThem_data()
{
    QTest::addColumn<QString>("name");
    // Pages longer than the window, whose scroll bar takes room from the content beside it.
    for (const QString name : { u"settings-general"_s, u"settings-layout"_s, u"settings-dock"_s }) {
        // The row is named after its page, so a failure says which page differs. Each name must
        // match one in Chrome::surfaces(), or the lookup in the test fails.
        QTest::newRow(qPrintable(name)) << name;
    }
}

void SnapshotTest::surfacesDrawAsTheirWindowsShowThem()
{
    QFETCH(QString, name);
    Snapshot::Scene scene;
    const QList<Chrome::Surface> surfaces = Chrome::surfaces();
    // The iterator points into the local list, which therefore has to stay alive for the whole
    // test. The check against end() must come before the first use of it.
    const auto surface = std::find_if(surfaces.begin(), surfaces.end(),
                                      [&](const Chrome::Surface &each) { return each.name == name; });
    QVERIFY(surface != surfaces.end());
    const ColorScheme scheme = ColorScheme::dark;

    // The same surface is made twice from one store: this view goes through the offscreen capture,
    // the second one is shown as a real window. Both pictures are converted to the same format
    // before they are compared.
    const std::unique_ptr<QWidget> rendered = surface->make(scene.store(), scheme);
    const QImage picture = captureOffscreen(*rendered, surface->width, surface->height, 1, scheme,
                                            std::chrono::milliseconds(50), true)
                               .convertToFormat(QImage::Format_ARGB32);

    const std::unique_ptr<QWidget> window = surface->make(scene.store(), scheme);
    // This window does not pass through captureOffscreen, so the test gives it the palette of the
    // scheme itself.
    window->setPalette(Theme::palette(scheme));
    window->resize(int(surface->width), int(surface->height));
    window->show();
    // The grab has to wait until the window is exposed; the further 50 milliseconds match the time
    // given to the offscreen capture.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(50);
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);

    // Must hold before the loops, which take their bounds from one picture and read both.
    QCOMPARE(picture.size(), shown.size());
    qsizetype differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = picture.pixel(x, y);
            const QRgb b = shown.pixel(x, y);
            // The differences of the three colour channels are added up and alpha is left out. A
            // pixel off by 8 in each channel sums to 24 and still counts as equal; 9, 8 and 8 make
            // 25 and count as different.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24) {
                ++differing;
            }
        }
    }
    const double share = double(differing) / double(shown.width() * shown.height());
    // Fewer than 0.2 % of the pixels may differ. In a picture of 800 by 600, that is fewer than
    // 960 of 480000.
    QVERIFY2(share < 0.002, qPrintable(u"%1 % of the pixels differ"_s.arg(share * 100, 0, 'f', 2)));
}

void SnapshotTest::densities_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<double>>("densities");
    // Expected whenever no piece of the list is usable. One good piece is enough to keep the
    // fallback out, as the next row shows.
    const QList<double> fallback { 0.5, 1, 1.6 };
    QTest::newRow("numbers, a word and an empty piece") << "2,abc,,0.75" << QList<double> { 2, 0.75 };
    QTest::newRow("lone comma") << "," << fallback;
    QTest::newRow("only a word") << "abc" << fallback;
    QTest::newRow("nothing") << "" << fallback;
    QTest::newRow("duplicates kept") << "1,1" << QList<double> { 1, 1 };
    // Pieces are compared neither as text nor as numbers: three spellings of one value give three
    // densities.
    QTest::newRow("one written three ways") << "1,1.0,1.00" << QList<double> { 1, 1, 1 };
    QTest::newRow("exponent") << "2e-1" << QList<double> { 0.2 };
    // Pieces are not trimmed, so " 2" and "3 " are dropped and only the 1 remains.
    QTest::newRow("blank around a number") << " 2,3 ,1" << QList<double> { 1 };
    // The accepted range is above 0 and up to 8, with 8 itself included.
    QTest::newRow("zero, negative and above eight") << "0,-1,8,8.5" << QList<double> { 8 };
    // 1e400 is too large for a double, so it is dropped like the written infinity and leaves the
    // fallback.
    QTest::newRow("not finite") << "inf,nan,1e400" << fallback;
}

void SnapshotTest::densities()
{
    QFETCH(QString, list);
    QFETCH(QList<double>, densities);
    QCOMPARE(Snapshot::densities(list), densities);
}

void SnapshotTest::densityTextsAndNames()
{
    // At least one decimal is written, so 2 becomes "2.0", and a second one only where the value
    // needs it.
    QCOMPARE(Snapshot::densityText(2), QString("2.0"));
    QCOMPARE(Snapshot::densityText(0.75), QString("0.75"));
    QCOMPARE(Snapshot::densityText(1.6), QString("1.6"));
    // Density 1 gives a plain name; other densities add the text from densityText, as in "@2.0x".
    // wholeRun looks its files up by these names.
    QCOMPARE(Snapshot::imageName("cpu", ColorScheme::dark, 1), QString("cpu-dark.png"));
    QCOMPARE(Snapshot::imageName("cpu", ColorScheme::light, 2), QString("cpu-light@2.0x.png"));
    QCOMPARE(Snapshot::imageName("cpu", ColorScheme::light, 0.75), QString("cpu-light@0.75x.png"));

    // Surfaces carry the prefix "chrome-" and no density.
    QCOMPARE(Snapshot::surfaceImageName("widget-library", ColorScheme::dark),
             QString("chrome-widget-library-dark.png"));

    // A default report stands for an empty picture. It gives the ink line alone, and the density
    // is put in front of the line only when it is not 1.
    const InkReport blank;
    QCOMPARE(Snapshot::failures(blank, "clock", 0.01, true, 2),
             QStringList { "at 2.0 pixels per point, draws almost nothing (0.000% ink)" });
    QCOMPARE(Snapshot::failures(blank, "clock", 0.01, true, 1),
             QStringList { "draws almost nothing (0.000% ink)" });
    QCOMPARE(
        Snapshot::failures(InkReport { 0.2, 0.1, 0.9 }, "clock", 0.01, true, 0.75),
        QStringList { "at 0.75 pixels per point, no contrast against its background (0.10, needs 0.11)" });
    // The same blank picture passes for a separator, which is exempt from the ink limit.
    QVERIFY(Snapshot::failures(blank, "separator", 0.01, true, 2).isEmpty());
    // A window that does not scroll is judged at its bottom edge at every density.
    QCOMPARE(Snapshot::failures(InkReport { 0.2, 0.5, 0.5 }, QString(), 0.002, false, 2),
             QStringList {
                 "at 2.0 pixels per point, content reaches the bottom edge with nowhere to go (50.0%)" });
}

void SnapshotTest::switches()
{
    // Asking for the report's place makes nothing, with or without "--output".
    QTemporaryDir temporary;
    {
        // With no runtime folder named, the default path falls to the temporary directory, which
        // the next variable points at a fresh folder. That folder is made first, before TMPDIR
        // changes.
        ScopedVariable noRuntime("XDG_RUNTIME_DIR", QByteArray());
        ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));
        QCOMPARE(Snapshot::options({ "halvorn", "--snapshot", "--output", "r.json" }).output,
                 QString("r.json"));
        QCOMPARE(Snapshot::options({ "halvorn", "--snapshot" }).output,
                 temporary.filePath("Halvorn-Snapshot.json"));
        // Hidden entries are listed too, so a dot file made while looking up the path would be
        // noticed.
        QVERIFY(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // A switch at the very end has no value after it, so the report goes to the default path.
    const Snapshot::Options last = Snapshot::options({ "halvorn", "--snapshot", "--output" });
    QCOMPARE(last.output, Snapshot::defaultReportPath());
    QVERIFY(!last.images);
    QCOMPARE(last.densities, (QList<double> { 0.5, 1, 1.6 }));

    // Each value is the word right after the first occurrence of its switch, even if that word
    // looks like a switch. "--output" is followed by the first "--snapshot-images", and that one
    // by the second, so "pictures" is never reached.
    const Snapshot::Options given
        = Snapshot::options({ "halvorn", "--snapshot-densities", "1", "--output", "--snapshot-images",
                              "--snapshot-images", "pictures" });
    QCOMPARE(given.output, QString("--snapshot-images"));
    QCOMPARE(given.images, QString("--snapshot-images"));
    QCOMPARE(given.densities, QList<double> { 1 });
}

void SnapshotTest::reportGoesToAPrivateFolder()
{
    // The folder is closed to group and others first, which is the condition for it to be used.
    // The inner scope ends before the folder is opened up for the second half.
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    {
        ScopedVariable variable("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QCOMPARE(Snapshot::defaultReportPath(), runtime.filePath("Halvorn-Snapshot.json"));
    }

    // A runtime folder others can read is not used: the temporary directory itself is, and the
    // report written there is the user's alone.
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0755);
    // Declared before the two variables, so it is destroyed after them: the environment is
    // restored before the folder it named is removed.
    QTemporaryDir temporary;
    ScopedVariable shared("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));
    const QString path = Snapshot::defaultReportPath();
    QCOMPARE(path, temporary.filePath("Halvorn-Snapshot.json"));
    Snapshot::writeReport(path, QJsonObject { { "renders", 0 } });
    // Masks out the read bits of group and others; the result must be empty.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The listing includes hidden files, so an intermediate file left beside the report would fail
    // this.
    QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList { "Halvorn-Snapshot.json" });
}

void SnapshotTest::plantedLinkIsNotFollowed()
{
    QTemporaryDir temporary;
    QTemporaryDir elsewhere;
    ScopedVariable noRuntime("XDG_RUNTIME_DIR", QByteArray());
    ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));
    // This file lies in a folder of its own, so it can change only if the write goes through the
    // link.
    const QString victim = elsewhere.filePath("precious");
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString planted = temporary.filePath("Halvorn-Snapshot.json");
    // Places a link under the very name the report will get, before the path is asked for.
    QVERIFY(QFile::link(victim, planted));

    const QString path = Snapshot::defaultReportPath();
    // The link does not change which path is chosen, so it is writeReport that has to deal with
    // it.
    QCOMPARE(path, planted);
    Snapshot::writeReport(path, QJsonObject { { "renders", 0 } });
    // The link is replaced by the report; what it pointed at is untouched.
    QVERIFY(!QFileInfo(planted).isSymLink());
    QFile report(planted);
    QVERIFY(report.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(report.readAll()).object().value("renders").toInt(), 0);
    // Read back in full, so both truncating and overwriting through the link would show.
    QFile kept(victim);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
}

void SnapshotTest::imagesAreFlattened()
{
    QTemporaryDir folder;
    QImage capture(4, 2, QImage::Format_ARGB32_Premultiplied);
    // Four by two pixels at a ratio of 2 cover only two by one points. The written file must still
    // have all the pixels, as the size check below confirms.
    capture.setDevicePixelRatio(2);
    capture.fill(Qt::transparent);
    capture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    const QString path = folder.filePath("tile.png");
    // The second argument is the grey level put behind the picture. A fully transparent pixel
    // becomes 0.88 * 255 = 224.4, stored as 224 in each channel, while the opaque red one keeps
    // its colour.
    Snapshot::write(capture, 0.88, path);
    const QImage written(path);
    QCOMPARE(written.size(), QSize(4, 2));
    QCOMPARE(written.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(written.pixel(3, 1), qRgb(224, 224, 224));
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A folder that is not there: nothing is written, nothing is thrown.
    Snapshot::write(capture, 0.88, folder.filePath("missing/tile.png"));
    QVERIFY(!QFile::exists(folder.filePath("missing/tile.png")));
}

void SnapshotTest::rendererWritesOrSaysWhy()
{
    QTemporaryDir folder;
    QWidget view;
    // Makes the bare widget paint its palette's background, so the pixel in the middle shows which
    // scheme was applied. On success render returns the file name, without the folder.
    view.setAutoFillBackground(true);
    QCOMPARE(Diagnostics::render(view, "settings", 40, 30, folder.path(), ColorScheme::dark),
             QString("settings.png"));
    const QImage first(folder.filePath("settings.png"));
    QCOMPARE(first.size(), QSize(40, 30));
    QCOMPARE(first.pixel(20, 15), ThemeColor::canvas().resolve(ColorScheme::dark).rgb());

    // The same name again replaces the picture.
    QCOMPARE(Diagnostics::render(view, "settings", 40, 30, folder.path(), ColorScheme::light),
             QString("settings.png"));
    // The same view now has the light colour, so the scheme is applied anew on each call and the
    // dark picture is gone. The listing after it shows that no second file was made.
    QCOMPARE(QImage(folder.filePath("settings.png")).pixel(20, 15),
             ThemeColor::canvas().resolve(ColorScheme::light).rgb());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { "settings.png" });

    // A folder that is not there is not made; the line says why.
    const QString line
        = Diagnostics::render(view, "menu", 40, 30, folder.filePath("missing"), ColorScheme::dark);
    QCOMPARE(line,
             QString("FAILED: menu: The picture could not be written because that folder does not exist."));
    QVERIFY(!QFileInfo::exists(folder.filePath("missing")));
    // A width of 0 leaves nothing to draw; here the line holds just the name, with no reason after
    // it.
    QCOMPARE(Diagnostics::render(view, "empty", 0, 30, folder.path(), ColorScheme::dark),
             QString("FAILED: empty"));

    // A view that cannot be as tall as the picture is drawn as tall as it can be, in the middle,
    // as a frame of the picture's size with centre alignment holds it; around it stays clear.
    QWidget low;
    low.setAutoFillBackground(true);
    low.setMaximumHeight(20);
    QCOMPARE(Diagnostics::render(low, "low", 40, 30, folder.path(), ColorScheme::dark), QString("low.png"));
    const QImage centred(folder.filePath("low.png"));
    QCOMPARE(centred.size(), QSize(40, 30));
    const QRgb canvas = ThemeColor::canvas().resolve(ColorScheme::dark).rgb();
    // The view is 20 high in a picture of 30, so (30 - 20) / 2 = 5 rows stay clear at each end.
    // Rows 5 to 24 are drawn, and rows 4 and 25 are the nearest clear ones.
    QCOMPARE(qAlpha(centred.pixel(20, 4)), 0);
    QCOMPARE(centred.pixel(20, 5), canvas);
    QCOMPARE(centred.pixel(20, 24), canvas);
    QCOMPARE(qAlpha(centred.pixel(20, 25)), 0);
}

// The second column must be what the first makes the program use, because the expected number,
// order and size of the pictures are worked out from it. Both rows contain density 1, which the
// last check of wholeRun relies on.
void SnapshotTest::wholeRun_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QList<double>>("densities");
    QTest::newRow("default densities") << QStringList() << QList<double> { 0.5, 1, 1.6 };
    QTest::newRow("one and two") << QStringList { "--snapshot-densities", "1,2" } << QList<double> { 1, 2 };
}

void SnapshotTest::wholeRun()
{
    QFETCH(QStringList, switches);
    QFETCH(QList<double>, densities);
    QTemporaryDir folder;
    // Only these two folders are made beforehand. The nested picture folder is left out, so the
    // run has to create it.
    QDir(folder.path()).mkpath("tmp");
    QDir(folder.path()).mkpath("run");
    ::chmod(QFile::encodeName(folder.filePath("run")).constData(), 0700);
    QProcess halvorn;
    // A copy of the environment, changed for the child process alone; the test's own variables
    // stay as they are.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The mode draws offscreen by itself: a platform it cannot open must not matter.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("DISPLAY");
    environment.insert("HOME", folder.filePath("home"));
    environment.insert("TMPDIR", folder.filePath("tmp"));
    environment.insert("XDG_RUNTIME_DIR", folder.filePath("run"));
    halvorn.setProcessEnvironment(environment);
    // Error output goes straight to the test's own, while standard output is kept, because the
    // summary line is compared below.
    halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString report = folder.filePath("r.json");
    const QString images = folder.filePath("img/nested");
    halvorn.start(HALVORN_EXECUTABLE,
                  QStringList { "--snapshot", "--output", report, "--snapshot-images", images } + switches);
    // 280 seconds is below Qt Test's default limit of five minutes for a test function, so a run
    // that hangs ends as a failed check here. The exit status comes before the exit code, which
    // means nothing after a crash.
    QVERIFY(halvorn.waitForFinished(280000));
    QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
    QCOMPARE(halvorn.exitCode(), 0);

    // Nothing is left behind but the report and the pictures.
    const auto isEmpty = [](const QString &path) {
        return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    QVERIFY(isEmpty(folder.filePath("tmp")));
    QVERIFY(isEmpty(folder.filePath("run")));

    const int kinds = int(Catalog::items().size());
    const QList<Chrome::Surface> surfaces = Chrome::surfaces();
    const int chrome = int(surfaces.size());
    // Two appearances of each kind at each density, plus two of each surface. Ten kinds at three
    // densities with 14 surfaces would make 2 * 10 * 3 + 2 * 14 = 88.
    const int renders = 2 * kinds * int(densities.size()) + 2 * chrome;
    const QString summary = QString::fromUtf8(halvorn.readAllStandardOutput());

    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    // Writing the parsed object again must give the same bytes, so the layout of the report is
    // checked as well as its values.
    QCOMPARE(JsonWriter::write(object), bytes);
    QCOMPARE(object.value("chrome").toInt(), chrome);
    QJsonArray densityList;
    for (const double density : densities) {
        densityList.append(density);
    }
    QCOMPARE(object.value("densities").toArray(), densityList);
    QCOMPARE(object.value("widgets").toInt(), kinds);
    QCOMPARE(object.value("renders").toInt(), renders);
    QCOMPARE(object.value("minimumInk").toDouble(), 0.01);
    QCOMPARE(object.value("minimumContrast").toDouble(), 0.15);
    // Every kind and every surface, stand-ins of what is not built yet included, draws readably.
    QStringList failing;
    // Collects the failures of all entries before checking, so that one message names each of them
    // with its id.
    for (const QJsonValue &entry : object.value("entries").toArray()) {
        for (const QJsonValue &failure : entry.toObject().value("failures").toArray()) {
            failing.append(entry.toObject().value("id").toString() + ": " + failure.toString());
        }
    }
    QVERIFY2(failing.isEmpty(), qPrintable(failing.join('\n')));
    QCOMPARE(object.value("failing").toInt(), 0);
    // The complete standard output: anything printed besides this one line would fail the
    // comparison.
    QCOMPARE(summary, QString("%1 renders, 0 failing → %2\n").arg(renders).arg(report));

    // The status panel, the library, the onboarding steps and the settings sections, no more.
    QStringList names;
    for (const Chrome::Surface &surface : surfaces) {
        names.append(surface.name);
    }
    // Compares the order as well as the names. A new section has to be added here and in the count
    // below.
    QCOMPARE(names,
             (QStringList { "menu-bar-panel", "widget-library", "onboarding-0", "onboarding-1",
                            "onboarding-2", "settings-general", "settings-layout", "settings-screens",
                            "settings-dock", "settings-profiles", "settings-appearance", "settings-shortcuts",
                            "settings-privacy", "settings-about" }));
    QCOMPARE(chrome, 14);

    const QJsonArray entries = object.value("entries").toArray();
    QCOMPARE(entries.size(), renders);
    // One index runs through both groups of loops, so their nesting is the order of the report:
    // appearance, then kind, then density. With three densities, the second kind in dark at the
    // middle density is entry 1 * 3 + 1 = 4.
    int at = 0;
    for (const char *appearance : { "dark", "light" }) {
        for (const WidgetDefinition &definition : Catalog::items()) {
            for (const double density : densities) {
                const QJsonObject entry = entries.at(at++).toObject();
                QCOMPARE(entry.value("id").toString(), definition.id);
                QCOMPARE(entry.value("name").toString(), definition.name);
                QCOMPARE(entry.value("category").toString(), definition.category);
                QCOMPARE(entry.value("appearance").toString(), QString(appearance));
                QCOMPARE(entry.value("density").toDouble(), density);
                // Only surfaces report a bottom edge; the loop over them below requires it.
                QVERIFY(!entry.contains("bottomEdge"));
                // Each tile as the dock holds it: its catalog width by the tiles' height.
                const QImage picture(QDir(images).filePath(Snapshot::imageName(
                    definition.id, appearance == QByteArray("dark") ? ColorScheme::dark : ColorScheme::light,
                    density)));
                // Fractions are rounded up: a width of 101 at density 0.5 gives 50.5 and so 51
                // pixels.
                QCOMPARE(picture.size(),
                         QSize(int(std::ceil(definition.width * density)),
                               int(std::ceil(DockMetrics::tileHeight * density))));
            }
        }
    }
    // Each surface dark then light, as an ordinary screen shows it, whatever the tiles' densities.
    for (const Chrome::Surface &surface : surfaces) {
        for (const char *appearance : { "dark", "light" }) {
            // Goes on from where the tiles ended. Here the appearance is the inner loop, so the
            // two pictures of a surface are neighbours in the report.
            const QJsonObject entry = entries.at(at++).toObject();
            QCOMPARE(entry.value("id").toString(), surface.name);
            QCOMPARE(entry.value("category").toString(), QString("Chrome"));
            QCOMPARE(entry.value("appearance").toString(), QString(appearance));
            QCOMPARE(entry.value("density").toDouble(), 1.0);
            QVERIFY(entry.contains("bottomEdge"));
            // The appearance is a plain character pointer; comparing it with a QByteArray compares
            // the text instead of the address.
            const QImage picture(QDir(images).filePath(Snapshot::surfaceImageName(
                surface.name, appearance == QByteArray("dark") ? ColorScheme::dark : ColorScheme::light)));
            QCOMPARE(picture.size(), QSize(int(std::ceil(surface.width)), int(std::ceil(surface.height))));
        }
    }
    // As many files as renders means that no two renders shared a name, since one would have
    // replaced the other.
    QCOMPARE(QDir(images).entryList({ "*.png" }).size(), renders);
    QVERIFY(QFile::exists(QDir(images).filePath(
        Snapshot::imageName("digitalClock", ColorScheme::dark, densities.constLast()))));
    // Written out in full, so this name is checked without help from imageName.
    QVERIFY(QFile::exists(QDir(images).filePath("dockSpace-light.png")));
}

// Supplies the main function with the application object that widgets need. The moc include below
// is required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(SnapshotTest)
#include "SnapshotTest.moc"
