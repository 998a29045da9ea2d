#include "ui/diagnostics/Snapshot.h"

#include "model/Catalog.h"
#include "model/JsonWriter.h"
#include "support/TestStore.h"
#include "ui/diagnostics/Chrome.h"
#include "ui/diagnostics/Diagnostics.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/KindSection.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileDispatch.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one scope.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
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

// A kind whose family view is still the stand-in basic tile, drawn until its own face exists.
bool drawsAStandIn(AppStore &store, const QString &kind)
{
    const DockWidget widget { QUuid::createUuid(), kind, {}, {} };
    const std::unique_ptr<TileView> view
        = TileDispatch::view({ widget, &store, store.now(), Catalog::find(kind) });
    return qobject_cast<const BasicTile *>(view.get()) && view->metaObject() != &BasicTile::staticMetaObject;
}

// Whether the surface is a widget panel whose family's section is not built yet.
bool showsAStandInPanel(AppStore &store, const QString &surface)
{
    const QString prefix = "WidgetPanel-";
    if (!surface.startsWith(prefix)) {
        return false;
    }
    const QString family = surface.mid(prefix.size());
    for (const WidgetDefinition &definition : Catalog::items()) {
        if (definition.family == family) {
            const DockWidget widget { QUuid::createUuid(), definition.id, {}, {} };
            WidgetPanel panel(widget.id, store, widget);
            return qobject_cast<KindSection *>(panel.content())
                || panel.content()->findChild<KindSection *>();
        }
    }
    return false;
}

} // namespace

class SnapshotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void densities_data();
    void densities();
    void densityTextsAndNames();
    void switches();
    void reportGoesToAPrivateFolder();
    void plantedLinkIsNotFollowed();
    void imagesAreFlattened();
    void rendererWritesOrSaysWhy();
    void wholeRun();
};

void SnapshotTest::densities_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<double>>("densities");
    const QList<double> fallback { 0.5, 1, 1.6 };
    QTest::newRow("numbers, a word and an empty piece") << "2,abc,,0.75" << QList<double> { 2, 0.75 };
    QTest::newRow("lone comma") << "," << fallback;
    QTest::newRow("only a word") << "abc" << fallback;
    QTest::newRow("nothing") << "" << fallback;
    QTest::newRow("duplicates kept") << "1,1" << QList<double> { 1, 1 };
    QTest::newRow("one written three ways") << "1,1.0,1.00" << QList<double> { 1, 1, 1 };
    QTest::newRow("exponent") << "2e-1" << QList<double> { 0.2 };
    QTest::newRow("blank around a number") << " 2,3 ,1" << QList<double> { 1 };
    QTest::newRow("zero, negative and above eight") << "0,-1,8,8.5" << QList<double> { 8 };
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
    QCOMPARE(Snapshot::densityText(2), QString("2.0"));
    QCOMPARE(Snapshot::densityText(0.75), QString("0.75"));
    QCOMPARE(Snapshot::densityText(1.6), QString("1.6"));
    QCOMPARE(Snapshot::imageName("cpu", ColorScheme::dark, 1), QString("cpu-dark.png"));
    QCOMPARE(Snapshot::imageName("cpu", ColorScheme::light, 2), QString("cpu-light@2.0x.png"));
    QCOMPARE(Snapshot::imageName("cpu", ColorScheme::light, 0.75), QString("cpu-light@0.75x.png"));

    const InkReport blank;
    QCOMPARE(Snapshot::tileFailures(blank, "clock", 2),
             QStringList { "at 2.0 pixels per point, draws almost nothing (0.000% ink)" });
    QCOMPARE(Snapshot::tileFailures(blank, "clock", 1), QStringList { "draws almost nothing (0.000% ink)" });
    QCOMPARE(
        Snapshot::tileFailures(InkReport { 0.2, 0.1, 0.9 }, "clock", 0.75),
        QStringList { "at 0.75 pixels per point, no contrast against its background (0.10, needs 0.11)" });
    QVERIFY(Snapshot::tileFailures(blank, "separator", 2).isEmpty());
}

void SnapshotTest::switches()
{
    const Snapshot::Options last = Snapshot::options({ "halvorn", "--snapshot", "--output" });
    QCOMPARE(last.output, Snapshot::defaultReportPath());
    QVERIFY(!last.images);
    QCOMPARE(last.densities, (QList<double> { 0.5, 1, 1.6 }));

    const Snapshot::Options given
        = Snapshot::options({ "halvorn", "--snapshot-densities", "1", "--output", "--snapshot-images",
                              "--snapshot-images", "pictures" });
    QCOMPARE(given.output, QString("--snapshot-images"));
    QCOMPARE(given.images, QString("--snapshot-images"));
    QCOMPARE(given.densities, QList<double> { 1 });
}

void SnapshotTest::reportGoesToAPrivateFolder()
{
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    {
        ScopedVariable variable("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QCOMPARE(Snapshot::defaultReportPath(), runtime.filePath("Halvorn-Snapshot.json"));
    }

    // Without a runtime folder: a folder of our own under the temporary directory.
    QTemporaryDir temporary;
    ScopedVariable noRuntime("XDG_RUNTIME_DIR", QByteArray());
    ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));
    const QString path = Snapshot::defaultReportPath();
    const QString folder = QFileInfo(path).absolutePath();
    QCOMPARE(QFileInfo(path).fileName(), QString("Halvorn-Snapshot.json"));
    QVERIFY(folder.startsWith(temporary.path() + "/"));
    struct stat info;
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_mode & 0777, 0700u);
    QCOMPARE(Snapshot::defaultReportPath(), path);
}

void SnapshotTest::plantedLinkIsNotFollowed()
{
    QTemporaryDir temporary;
    QTemporaryDir elsewhere;
    ScopedVariable noRuntime("XDG_RUNTIME_DIR", QByteArray());
    ScopedVariable tmp("TMPDIR", QFile::encodeName(temporary.path()));
    const QString planted = temporary.filePath(QString("halvorn-%1").arg(::getuid()));
    QVERIFY(QFile::link(elsewhere.path(), planted));

    const QString path = Snapshot::defaultReportPath();
    QVERIFY(!path.startsWith(planted + "/"));
    QVERIFY(!path.startsWith(elsewhere.path()));
    QVERIFY(path.startsWith(temporary.path() + "/"));
    QVERIFY(QFileInfo(QFileInfo(path).absolutePath()).isDir());
    QVERIFY(!QFileInfo(QFileInfo(path).absolutePath()).isSymLink());
}

void SnapshotTest::imagesAreFlattened()
{
    QTemporaryDir folder;
    QImage capture(4, 2, QImage::Format_ARGB32_Premultiplied);
    capture.setDevicePixelRatio(2);
    capture.fill(Qt::transparent);
    capture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    const QString path = folder.filePath("tile.png");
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
    view.setAutoFillBackground(true);
    QCOMPARE(Diagnostics::render(view, "settings", 40, 30, folder.path(), ColorScheme::dark),
             QString("settings.png"));
    const QImage first(folder.filePath("settings.png"));
    QCOMPARE(first.size(), QSize(40, 30));
    QCOMPARE(first.pixel(20, 15), ThemeColor::canvas().resolve(ColorScheme::dark).rgb());

    // The same name again replaces the picture.
    QCOMPARE(Diagnostics::render(view, "settings", 40, 30, folder.path(), ColorScheme::light),
             QString("settings.png"));
    QCOMPARE(QImage(folder.filePath("settings.png")).pixel(20, 15),
             ThemeColor::canvas().resolve(ColorScheme::light).rgb());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { "settings.png" });

    // A folder that is not there is not made; the line says why.
    const QString line
        = Diagnostics::render(view, "menu", 40, 30, folder.filePath("missing"), ColorScheme::dark);
    QVERIFY2(line.startsWith("FAILED: menu: ") && line.size() > 14, qPrintable(line));
    QVERIFY(!QFileInfo::exists(folder.filePath("missing")));
    QCOMPARE(Diagnostics::render(view, "empty", 0, 30, folder.path(), ColorScheme::dark),
             QString("FAILED: empty"));
}

void SnapshotTest::wholeRun()
{
    QTemporaryDir folder;
    QProcess halvorn;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The mode draws offscreen by itself: a platform it cannot open must not matter.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("DISPLAY");
    environment.insert("HOME", folder.filePath("home"));
    halvorn.setProcessEnvironment(environment);
    halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString report = folder.filePath("r.json");
    const QString images = folder.filePath("img/nested");
    halvorn.start(
        HALVORN_EXECUTABLE,
        { "--snapshot", "--output", report, "--snapshot-images", images, "--snapshot-densities", "1" });
    QVERIFY(halvorn.waitForFinished(240000));
    QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
    QCOMPARE(halvorn.exitCode(), 0);

    const int kinds = int(Catalog::items().size());
    const int chrome = int(Chrome::surfaces().size());
    const QString summary = QString::fromUtf8(halvorn.readAllStandardOutput());

    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(JsonWriter::write(object), bytes);
    // Besides the tiles, every window surface is drawn dark and light: the status panel and the
    // dock first, then a widget panel of each family.
    const QStringList first { "menu-bar-panel", "DockView" };
    QCOMPARE(object.value("chrome").toInt(), chrome);
    QCOMPARE(object.value("densities").toArray(), QJsonArray { 1 });
    QCOMPARE(object.value("widgets").toInt(), kinds);
    QCOMPARE(object.value("renders").toInt(), 2 * kinds + 2 * chrome);
    QCOMPARE(object.value("minimumInk").toDouble(), 0.01);
    QCOMPARE(object.value("minimumContrast").toDouble(), 0.15);

    // Only kinds whose own view is not drawn yet may fail; the report names them.
    TestStore store;
    int failing = 0;
    const QJsonArray entries = object.value("entries").toArray();
    QCOMPARE(entries.size(), 2 * kinds + 2 * chrome);
    for (int i = 0; i < 2 * kinds; ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const WidgetDefinition &definition = Catalog::items().at(i % kinds);
        QCOMPARE(entry.value("id").toString(), definition.id);
        QCOMPARE(entry.value("name").toString(), definition.name);
        QCOMPARE(entry.value("category").toString(), definition.category);
        QCOMPARE(entry.value("appearance").toString(), QString(i < kinds ? "dark" : "light"));
        QCOMPARE(entry.value("density").toDouble(), 1.0);
        QVERIFY(!entry.contains("bottomEdge"));
        if (!entry.value("failures").toArray().isEmpty()) {
            ++failing;
            QVERIFY2(drawsAStandIn(store.store ? *store.store : store.create(), definition.id),
                     qPrintable(definition.id));
        }
    }
    // Window surfaces follow; only a widget panel whose section is still a stand-in may fail.
    for (int i = 2 * kinds; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        QCOMPARE(entry.value("category").toString(), QString("Chrome"));
        QCOMPARE(entry.value("appearance").toString(), QString((i - 2 * kinds) % 2 == 0 ? "dark" : "light"));
        const int surface = (i - 2 * kinds) / 2;
        if (surface < first.size()) {
            QCOMPARE(entry.value("id").toString(), first.at(surface));
        }
        QVERIFY(entry.contains("bottomEdge"));
        if (!entry.value("failures").toArray().isEmpty()) {
            ++failing;
            QVERIFY2(
                showsAStandInPanel(store.store ? *store.store : store.create(), entry.value("id").toString()),
                JsonWriter::write(entry).constData());
        }
    }
    QCOMPARE(object.value("failing").toInt(), failing);
    QCOMPARE(summary,
             QString("%1 renders, %2 failing → %3\n").arg(2 * kinds + 2 * chrome).arg(failing).arg(report));
    QCOMPARE(QDir(images).entryList({ "*.png" }).size(), 2 * kinds + 2 * chrome);
    QVERIFY(QFile::exists(QDir(images).filePath("chrome-menu-bar-panel-light.png")));
    QVERIFY(QFile::exists(QDir(images).filePath("chrome-DockView-dark.png")));
    QVERIFY(QFile::exists(QDir(images).filePath("chrome-WidgetPanel-calendar-dark.png")));
    QVERIFY(QFile::exists(QDir(images).filePath("digitalClock-dark.png")));
    QVERIFY(QFile::exists(QDir(images).filePath("dockSpace-light.png")));
}

QTEST_MAIN(SnapshotTest)
#include "SnapshotTest.moc"
