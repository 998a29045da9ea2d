/*
 * Checks which build settings the updater accepts and what it reports for the rest. Nearly all
 * rows start from complete(), a set that is accepted, and change one value through with(), so a
 * wrong result points at that one setting. describe() is compared as text over the whole table,
 * while the last test looks at the values that read() and make() return.
 */
#include "services/updates/UpdateConfiguration.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 32 bytes become 44 base64 characters, the last of them one "=" of padding; the key rows below
// depend on both facts.
const QString goodKey = QString::fromLatin1(QByteArray(32, '\x5a').toBase64());

BuildInfo complete()
{
    return BuildInfo {
        { BuildInfoKey::feedAddress, u"https://brackenfold.com/updates/appcast.xml"_s },
        { BuildInfoKey::publicKey, goodKey },
        { BuildInfoKey::signedFeed, true },
        { BuildInfoKey::verifyBeforeExtraction, true },
        { BuildInfoKey::systemProfiling, false },
        { BuildInfoKey::scripting, false },
    };
}

BuildInfo with(QLatin1StringView key, const QVariant &value)
{
    // An invalid QVariant stands for "take this setting out". Any other value, even one of the
    // wrong type, takes the place of the good one.
    BuildInfo info = complete();
    if (value.isValid()) {
        info.insert(key, value);
    } else {
        info.remove(key);
    }
    return info;
}

} // namespace

// The build's update settings are accepted only as the one sound combination.
class UpdateConfigurationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void judgesSettings_data();
    void judgesSettings();
    void keepsTheSettingsItAccepts();
};

void UpdateConfigurationTest::judgesSettings_data()
{
    QTest::addColumn<BuildInfo>("info");
    QTest::addColumn<QString>("summary");

    const QString misconfigured = u"unavailable — This copy's update settings are not the ones it was built with, "
                                  u"so it will not check for updates."_s;
    const QString checks = u"checks https://brackenfold.com/updates/appcast.xml"_s;
    const auto feed = [](const QString &address) { return with(BuildInfoKey::feedAddress, address); };
    const auto key = [](const QByteArray &bytes) { return with(BuildInfoKey::publicKey, QString::fromLatin1(bytes)); };

    // Without a feed or key the build simply has no updates. As soon as one of the two is present,
    // the set counts as meant to work and must be complete, as "key alone" and "feed alone" show.
    const QString unconfigured = u"unavailable — This build does not check for updates."_s;
    QTest::newRow("empty") << BuildInfo() << unconfigured;
    QTest::newRow("only a version") << BuildInfo { { BuildInfoKey::shortVersion, u"1.0"_s } } << unconfigured;
    QTest::newRow("complete") << complete() << checks;
    QTest::newRow("key alone") << BuildInfo { { BuildInfoKey::publicKey, goodKey } } << misconfigured;
    QTest::newRow("feed alone") << BuildInfo { { BuildInfoKey::feedAddress, complete().value(BuildInfoKey::feedAddress) } }
                                << misconfigured;
    QTest::newRow("http") << feed(u"http://brackenfold.com/updates/appcast.xml"_s) << misconfigured;
    // QUrl turns scheme and host into lower case when it parses, so a comparison of parsed
    // addresses would let this row and "host in capitals" through. The spelling itself has to
    // match.
    QTest::newRow("HTTPS in capitals") << feed(u"HTTPS://brackenfold.com/updates/appcast.xml"_s) << misconfigured;
    // 443 is the default port of https, so this reaches the same place and is refused all the
    // same.
    QTest::newRow("port 443") << feed(u"https://brackenfold.com:443/updates/appcast.xml"_s) << misconfigured;
    QTest::newRow("query") << feed(u"https://brackenfold.com/updates/appcast.xml?x=1"_s) << misconfigured;
    QTest::newRow("user") << feed(u"https://me@brackenfold.com/updates/appcast.xml"_s) << misconfigured;
    QTest::newRow("password") << feed(u"https://me:pw@brackenfold.com/updates/appcast.xml"_s) << misconfigured;
    QTest::newRow("host in capitals") << feed(u"https://Brackenfold.com/updates/appcast.xml"_s) << misconfigured;
    // The expected host is only the beginning of this one, so a test for a common prefix would
    // accept it. "further path" does the same with the path.
    QTest::newRow("another host") << feed(u"https://brackenfold.com.example/updates/appcast.xml"_s) << misconfigured;
    QTest::newRow("another file") << feed(u"https://brackenfold.com/updates/feed.xml"_s) << misconfigured;
    QTest::newRow("further path") << feed(u"https://brackenfold.com/updates/appcast.xml/x"_s) << misconfigured;
    QTest::newRow("feed not text") << with(BuildInfoKey::feedAddress, 7) << misconfigured;
    // The one departure from the plain address that is accepted; the fragment is kept in the
    // summary.
    QTest::newRow("fragment") << feed(u"https://brackenfold.com/updates/appcast.xml#top"_s)
                              << u"checks https://brackenfold.com/updates/appcast.xml#top"_s;
    // 31, 32 and 33 bytes all encode to 44 characters and differ only in padding, so the length of
    // the text cannot replace decoding it.
    QTest::newRow("31-byte key") << key(QByteArray(31, 'k').toBase64()) << misconfigured;
    QTest::newRow("33-byte key") << key(QByteArray(33, 'k').toBase64()) << misconfigured;
    // Qt's default base64 decoding skips foreign characters and does without padding, so this key
    // and the one without padding would still decode to 32 bytes. Both must be refused.
    QTest::newRow("line break in key") << key(goodKey.left(20).toLatin1() + '\n' + goodKey.mid(20).toLatin1())
                                       << misconfigured;
    QTest::newRow("key without padding") << key(goodKey.chopped(1).toLatin1()) << misconfigured;
    // The length is right, but the value is raw bytes where base64 text is expected.
    QTest::newRow("key not text") << with(BuildInfoKey::publicKey, QByteArray(32, 'k')) << misconfigured;

    const QList<std::pair<QLatin1StringView, bool>> flags {
        { BuildInfoKey::signedFeed, true },
        { BuildInfoKey::verifyBeforeExtraction, true },
        { BuildInfoKey::systemProfiling, false },
        { BuildInfoKey::scripting, false },
    };
    for (const auto &[flag, required] : flags) {
        // A Latin-1 view need not end in a null byte, which %s relies on, so the name is copied
        // first.
        const QByteArray name = QByteArray(flag.data(), flag.size());
        // toBool() reads a missing value as false, which is just what two of the flags require.
        // Absence must still be refused.
        QTest::addRow("%s missing", name.constData()) << with(flag, QVariant()) << misconfigured;
        QTest::addRow("%s wrong", name.constData()) << with(flag, !required) << misconfigured;
        // QVariant would convert this text to the required value, so the row passes only if the
        // stored type is checked as well.
        QTest::addRow("%s as text", name.constData())
            << with(flag, required ? u"true"_s : u"false"_s) << misconfigured;
    }
}

void UpdateConfigurationTest::judgesSettings()
{
    QFETCH(BuildInfo, info);
    QFETCH(QString, summary);
    QCOMPARE(UpdateConfiguration::describe(info), summary);
}

void UpdateConfigurationTest::keepsTheSettingsItAccepts()
{
    const auto result = UpdateConfiguration::read(complete());
    // std::get throws when the variant holds the other type, so this check turns a refusal into an
    // ordinary test failure.
    QVERIFY(std::holds_alternative<UpdateConfiguration>(result));
    const UpdateConfiguration configuration = std::get<UpdateConfiguration>(result);
    QCOMPARE(configuration.publicKey, goodKey);
    QCOMPARE(configuration.feed, QUrl(u"https://brackenfold.com/updates/appcast.xml"_s));
    // make() calls even empty settings misconfigured; the milder wording for them appears in
    // describe(), as the "empty" row shows.
    QCOMPARE(std::get<UpdateProblem>(UpdateConfiguration::make(BuildInfo())), UpdateProblem::misconfigured);
}

QTEST_GUILESS_MAIN(UpdateConfigurationTest)
#include "UpdateConfigurationTest.moc"
