/*
 * Checks the rules applied to a Space that comes from elsewhere: which widget options stay, which
 * keys count as credentials and which application ids are accepted. Options go in as a map sorted
 * by key and a cleaned map comes out, with some entries dropped whole and others kept with a
 * changed key or value. The three functions are called separately on plain values, so no files or
 * widgets are needed.
 */
#include "model/spaces/SpaceImportRules.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Options = QMap<QString, QString>;

// What a Space may carry of a widget's settings, which credential keys refuse it, and which
// application ids may be looked up.
class SpaceImportRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sanitiseKeepsOnlyWhatCannotReachThisComputer_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<Options>("kept");
        // Joined into strings below to put a NUL in the middle of a key or a value.
        const QString nul(QChar(u'\0'));
        QTest::newRow("plain values stay") << Options { { u"city"_s, u"Oslo"_s }, { u"minutes"_s, u"25"_s } }
                                           << Options { { u"city"_s, u"Oslo"_s }, { u"minutes"_s, u"25"_s } };
        // Most values here are a harmless x, so it is the name of the key that drops the entry.
        QTest::newRow("dropped keys")
            << Options { { u"path"_s, u"x"_s },  { u"url"_s, u"https://a.b"_s }, { u"folder"_s, u"x"_s },
                         { u"file"_s, u"x"_s },  { u"command"_s, u"x"_s },       { u"script"_s, u"x"_s },
                         { u"paths"_s, u"x"_s }, { u"title"_s, u"kept"_s } }
            << Options { { u"title"_s, u"kept"_s } };
        // A relative picture would be found beside the folder the dock runs in.
        QTest::newRow("wallpapers name files of this computer")
            << Options { { u"wallpapers"_s, u".ssh/id_rsa\nPictures/x.png"_s },
                         { u"currentWallpaper"_s, u"Pictures/x.png"_s },
                         { u"wallpaperDisplay"_s, u"all"_s },
                         { u"text"_s, u"See Pictures/x.png"_s } }
            << Options { { u"wallpaperDisplay"_s, u"all"_s }, { u"text"_s, u"See Pictures/x.png"_s } };
        // The NULs must go before the key is compared. In the other order "pa", NUL, "th" would
        // pass the list of dropped names and come out as path.
        QTest::newRow("a key that reads path without its NULs")
            << Options { { u"pa"_s + nul + u"th"_s, u"x"_s } } << Options {};
        // The value decides here, under keys that mean nothing. A leading slash, a home path, the
        // file scheme in any case and a step to the parent folder each drop the entry, also after
        // leading spaces. Every line is looked at: in g the first line is an ordinary address, but
        // the second is a path, and the whole entry goes.
        QTest::newRow("values that name files") << Options { { u"a"_s, u"/etc/passwd"_s },
                                                             { u"b"_s, u"~/notes"_s },
                                                             { u"c"_s, u"file:///x"_s },
                                                             { u"d"_s, u"FILE:x"_s },
                                                             { u"e"_s, u"up/../x"_s },
                                                             { u"f"_s, u"  /indented"_s },
                                                             { u"g"_s, u"https://a\n/usr/bin/x"_s },
                                                             { u"h"_s, u"a\r\nFile:y"_s },
                                                             { u"i"_s, u"https://example.com/a"_s } }
                                                << Options { { u"i"_s, u"https://example.com/a"_s } };
        // The steps go although their value is an HTTPS address of the kind that stayed under i in
        // the row before, so here too the key decides.
        QTest::newRow("steps and local readers") << Options { { u"steps"_s, u"https://a.example"_s },
                                                              { u"connectionMode"_s, u"codexLocal"_s },
                                                              { u"codexExecutable"_s, u"codex"_s } }
                                                 << Options {};
        QTest::newRow("endpoints: HTTPS only")
            << Options { { u"endpoint"_s, u"http://api.example.com/v"_s },
                         { u"dashboard"_s, u"https://dash.example.com"_s } }
            << Options { { u"dashboard"_s, u"https://dash.example.com"_s } };
        // The credential words are found in any case and inside longer keys, and such an entry is
        // dropped whole, whatever its value.
        QTest::newRow("credential keys in any case")
            << Options { { u"Password"_s, u"x"_s },     { u"APIKEY"_s, u"x"_s },
                         { u"access_token"_s, u"x"_s }, { u"clientSecret"_s, u"x"_s },
                         { u"private-key"_s, u"x"_s },  { u"site"_s, u"a"_s } }
            << Options { { u"site"_s, u"a"_s } };
        // Inside an address only the credential parameters are cut out, from the query and from
        // the fragment, and the rest of the address stays. On the third line %5F is an underscore,
        // so Access%5FToken is read as access_token; API-KEY goes as well and only page=3 is left.
        // When no parameter remains, as on the first line, the question mark goes too. The text
        // entry is no address and keeps its token=3.
        QTest::newRow("credential parameters of addresses")
            << Options { { u"dashboard"_s, u"https://dash.example.com/a?token=abc&view=week"_s },
                         { u"urls"_s,
                           u"https://a.example/?api_key=1\nhttps://b.example/p?q=x#access_token=t&state=2\n"
                           u"https://c.example/?Access%5FToken=1&API-KEY=2&page=3"_s },
                         { u"text"_s, u"What? token=3 is a word, not an address"_s } }
            << Options {
                   { u"dashboard"_s, u"https://dash.example.com/a?view=week"_s },
                   { u"urls"_s,
                     u"https://a.example/\nhttps://b.example/p?q=x#state=2\nhttps://c.example/?page=3"_s },
                   { u"text"_s, u"What? token=3 is a word, not an address"_s }
               };
        // The three dropped values are no number, a negative one and one that is too large. They
        // are removed, not replaced by a default.
        QTest::newRow("numbers no save could keep") << Options { { u"minutes"_s, u"abc"_s },
                                                                 { u"goal"_s, u"-3"_s },
                                                                 { u"glasses"_s, u"1e13"_s },
                                                                 { u"interval"_s, u"15"_s } }
                                                    << Options { { u"interval"_s, u"15"_s } };
        // The cleaned key is the one under which the entry is kept, and the value loses its NULs
        // as well.
        QTest::newRow("NULs removed from keys and values")
            << Options { { u"ci"_s + nul + u"ty"_s, u"Os"_s + nul + u"lo"_s } }
            << Options { { u"city"_s, u"Oslo"_s } };
        QTest::newRow("long values cut to 2000 characters") << Options { { u"note"_s, QString(5000, u'x') } }
                                                            << Options { { u"note"_s, QString(2000, u'x') } };
        // "e" and a combining acute make one character.
        QTest::newRow("characters, not code units")
            << Options { { u"note"_s, QString(u"e\u0301"_s).repeated(2001) } }
            << Options { { u"note"_s, QString(u"e\u0301"_s).repeated(2000) } };
    }
    void sanitiseKeepsOnlyWhatCannotReachThisComputer()
    {
        QFETCH(Options, options);
        QFETCH(Options, kept);
        QCOMPARE(SpaceImport::sanitise(options), kept);
    }

    // The first 40 in key order that are not skipped remain.
    void sanitiseKeepsFortyInKeyOrder()
    {
        Options options;
        for (int i = 0; i < 60; ++i) {
            // The number is padded to two digits so that the order of the keys is the order of the
            // numbers. Every tenth value is a path and will be dropped: k00, k10 and so on up to
            // k50.
            options.insert(u"k%1"_s.arg(i, 2, 10, QChar(u'0')), i % 10 == 0 ? u"/skipped"_s : u"v"_s);
        }
        const Options kept = SpaceImport::sanitise(options);
        QCOMPARE(kept.size(), 40);
        QVERIFY(!kept.contains(u"k00"_s));
        QVERIFY(kept.contains(u"k01"_s));
        // Dropped entries do not count towards the 40. Nine keys stay out of each ten, so k01 to
        // k39 give 36, and k41 to k44 fill the rest. If the dropped ones counted, the last key
        // would be k39.
        QCOMPARE(kept.lastKey(), u"k44"_s);
    }

    void credentialKeys_data()
    {
        // An empty credential stands for a key that is not one. Otherwise the key itself is
        // expected, in its own spelling and case.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("credential");
        QTest::newRow("token") << u"token"_s << u"token"_s;
        QTest::newRow("capital first letter") << u"Password"_s << u"Password"_s;
        // The key comes back without its NUL, in the form in which it was judged.
        QTest::newRow("NUL inside") << u"to"_s + QChar(u'\0') + u"ken"_s << u"token"_s;
        QTest::newRow("apiKey in upper case") << u"APIKEY"_s << u"APIKEY"_s;
        QTest::newRow("secret") << u"secret"_s << u"secret"_s;
        QTest::newRow("inside a longer key") << u"access_token"_s << u"access_token"_s;
        QTest::newRow("camel case") << u"bearerToken"_s << u"bearerToken"_s;
        QTest::newRow("client secret") << u"clientSecret"_s << u"clientSecret"_s;
        QTest::newRow("short password") << u"db_passwd"_s << u"db_passwd"_s;
        // The word key counts only as a word of its own, set off by an underscore, a dash or a
        // capital, also in the plural. Words such as token match anywhere.
        QTest::newRow("key after an underscore") << u"api_key"_s << u"api_key"_s;
        QTest::newRow("key after a dash") << u"private-key"_s << u"private-key"_s;
        QTest::newRow("key in camel case") << u"privateKey"_s << u"privateKey"_s;
        QTest::newRow("keys in capitals") << u"SSH_KEYS"_s << u"SSH_KEYS"_s;
        QTest::newRow("key alone") << u"Key"_s << u"Key"_s;
        // Together with monkey this marks the limit: the letters k, e, y at the start or the end
        // of a longer word are not enough.
        QTest::newRow("key starts a longer word") << u"keyboard"_s << QString();
        QTest::newRow("key ends a longer word") << u"monkey"_s << QString();
        QTest::newRow("ordinary") << u"city"_s << QString();
    }
    void credentialKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, credential);
        // No result becomes an empty string here, which equals the empty expectation of the last
        // three rows.
        QCOMPARE(SpaceImport::credentialKey(key).value_or(QString()), credential);
    }

    void appIdentifiers_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("valid");
        // The accepted ids consist of ASCII letters, digits, dots, dashes and underscores.
        QTest::newRow("reverse domain") << u"org.example.Editor"_s << true;
        QTest::newRow("plain name") << u"firefox-esr"_s << true;
        QTest::newRow("underscores") << u"my_app2"_s << true;
        // 255 characters is the last accepted length; the next row is one above it.
        QTest::newRow("255 long") << QString(255, u'a') << true;
        QTest::newRow("256 long") << QString(256, u'a') << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("parent folder") << u"../x"_s << false;
        QTest::newRow("slash") << u"a/b"_s << false;
        // Dots and dashes are allowed inside an id, as the first rows show, but not as its first
        // character.
        QTest::newRow("leading dot") << u".hidden"_s << false;
        QTest::newRow("leading dash") << u"-x"_s << false;
        QTest::newRow("space") << u"my app"_s << false;
        QTest::newRow("non-ASCII letter") << u"caf\u00e9"_s << false;
    }
    void appIdentifiers()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, valid);
        QCOMPARE(SpaceImport::isAppIdentifier(identifier), valid);
    }
};

QTEST_GUILESS_MAIN(SpaceImportRulesTest)
#include "SpaceImportRulesTest.moc"
