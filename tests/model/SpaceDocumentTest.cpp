#include "model/configuration/DockConfiguration.h"
#include "model/spaces/Space.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class SpaceDocumentTest : public QObject
{
    Q_OBJECT

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void writesTheLookWithoutSettingsOrEmptyKeys()
    {
        DockConfiguration configuration;
        configuration.style = QStringLiteral("white");
        configuration.scale = 1.25;
        DesktopOptions desktop;
        desktop.backgroundBlur = 4;
        configuration.setDesktopOptions(desktop);
        DockWidget launcher;
        launcher.kind = QStringLiteral("launcher");
        launcher.title = QStringLiteral("Editor");
        launcher.options.insert(QStringLiteral("path"), QStringLiteral("/home/me/secret.desktop"));

        const Space space = Space::of(QString(), std::nullopt, configuration, { launcher });
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("My Dock.halvornspace"));
        SpaceDocument::write(space, path);
        const QByteArray first = read(path);
        SpaceDocument::write(space, path);
        QCOMPARE(read(path), first);

        const QJsonObject object = QJsonDocument::fromJson(first).object();
        QCOMPARE(object.keys(), QStringList({ "appearance", "format", "images", "name", "widgets" }));
        QCOMPARE(object.value("format").toInt(), 1);
        QCOMPARE(object.value("name").toString(), QString());
        QCOMPARE(object.value("images").toArray().size(), 0);
        const QJsonObject appearance = object.value("appearance").toObject();
        QVERIFY(!appearance.contains("tileBorders"));
        QVERIFY(!appearance.contains("backgroundImage"));
        QCOMPARE(appearance.value("style").toString(), QStringLiteral("white"));
        QCOMPARE(appearance.value("scale").toDouble(), 1.25);
        QCOMPARE(appearance.value("backgroundBlur").toDouble(), 4.0);
        const QJsonObject widget = object.value("widgets").toArray().at(0).toObject();
        QCOMPARE(widget.keys(), QStringList({ "kind", "options", "title" }));
        QCOMPARE(widget.value("title").toString(), QStringLiteral("Editor"));
        // The file a launcher opens never leaves.
        QVERIFY(!first.contains("secret"));
        QVERIFY(first.indexOf("\"appearance\"") < first.indexOf("\"format\""));
    }

    void aFailedWriteThrowsAndKeepsTheOldFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("missing/inner.halvornspace"));
        QVERIFY_THROWS_EXCEPTION(std::exception, SpaceDocument::write(Space(), path));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(SpaceDocumentTest)

#include "SpaceDocumentTest.moc"
