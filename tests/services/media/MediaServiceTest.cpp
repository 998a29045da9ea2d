#include "services/media/MediaService.h"

#include <QSignalSpy>
#include <QTest>

class MediaServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sourceNames_data();
    void sourceNames();
    void startsDisconnected();
    void disconnectResetsState_data();
    void disconnectResetsState();
};

void MediaServiceTest::sourceNames_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("source");

    const QStringList names = { "system", "music", "spotify", "safari", "chrome", "brave", "arc", "dia" };
    for (int index = 0; index < names.size(); ++index) {
        QTest::newRow(qPrintable(names.at(index))) << names.at(index) << index;
    }
    QTest::newRow("capitalised") << "Spotify" << -1;
    QTest::newRow("leading space") << " music" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("unknown") << "firefox" << -1;
}

void MediaServiceTest::sourceNames()
{
    QFETCH(QString, raw);
    QFETCH(int, source);

    const std::optional<MediaSource> parsed = mediaSourceFromString(raw);
    if (source < 0) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(static_cast<int>(*parsed), source);
    QCOMPARE(toString(*parsed), raw);
}

void MediaServiceTest::startsDisconnected()
{
    MediaService service;
    QVERIFY(!service.isConnected());
    QVERIFY(!service.isLoading());
    QCOMPARE(toString(service.source()), QStringLiteral("system"));
    QCOMPARE(service.snapshot().title, QStringLiteral("Nothing playing"));
    QVERIFY(!service.snapshot().playing);
    QVERIFY(service.error().isEmpty());
    QVERIFY(!service.video().isEnabled());
}

void MediaServiceTest::disconnectResetsState_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("forget the remembered source") << true;
    QTest::newRow("keep the remembered source") << false;
}

void MediaServiceTest::disconnectResetsState()
{
    QFETCH(bool, remember);

    MediaService service;
    QSignalSpy remembered(&service, &MediaService::rememberedSourceChanged);
    QVERIFY(remembered.isValid());
    service.setSource(MediaSource::spotify);
    service.setConnected(true);
    service.video().setEnabled(true);
    service.video().setError("Connect a supported browser.");
    QSignalSpy changed(&service, &MediaService::changed);
    QSignalSpy videoChanged(&service.video(), &BrowserVideoPreview::changed);
    QVERIFY(changed.isValid());
    QVERIFY(videoChanged.isValid());

    service.disconnectSource(remember);

    QVERIFY(!service.isConnected());
    QVERIFY(!service.isLoading());
    QCOMPARE(toString(service.source()), QStringLiteral("spotify"));
    QCOMPARE(service.snapshot().title, QStringLiteral("Nothing playing"));
    QVERIFY(service.error().isEmpty());
    QVERIFY(!service.video().isEnabled());
    QVERIFY(service.video().error().isEmpty());
    QVERIFY(changed.count() >= 1);
    QVERIFY(videoChanged.count() >= 1);
    if (remember) {
        QCOMPARE(remembered.count(), 1);
        QVERIFY(!remembered.first().first().value<std::optional<MediaSource>>());
    } else {
        QCOMPARE(remembered.count(), 0);
    }
}

QTEST_GUILESS_MAIN(MediaServiceTest)
#include "MediaServiceTest.moc"
