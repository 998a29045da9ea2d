/*
 * Checks how a widget's kind and its stored options turn into a connection mode, a provider match
 * and a credential title. The mode and title checks are table-driven: a _data slot fills rows, and
 * Qt Test runs the slot of the same name once per row. The provider check calls the lookup
 * directly and explains some of the mode results, since a kind without a provider is not native
 * even when "native" is stored. The class has no fields, so the slots depend on neither order nor
 * shared state.
 */
#include "services/editor/WidgetConnection.h"

#include <QTest>

using namespace Qt::StringLiterals;

using ConnectionOptions = QMap<QString, QString>;

class WidgetConnectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheModeWithItsDefaults_data()
    {
        // The row holds the input (kind, options) and the three answers expected for it. The two
        // flags are not opposites: "custom" is neither native nor local, and no row expects both.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ConnectionOptions>("options");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("native");
        QTest::addColumn<bool>("local");
        const ConnectionOptions endpoint { { u"endpoint"_s, u"https://own.example/v"_s } };
        QTest::newRow("usage kind, nothing stored")
            << u"claudePlanUsage"_s << ConnectionOptions {} << u"native"_s << true << false;
        QTest::newRow("usage kind with an endpoint")
            << u"claudePlanUsage"_s << endpoint << u"custom"_s << false << false;
        QTest::newRow("direct kind, nothing stored")
            << u"stockQuote"_s << ConnectionOptions {} << u"native"_s << true << false;
        QTest::newRow("service kind with an endpoint")
            << u"analyticsGitHub"_s << endpoint << u"custom"_s << false << false;
        QTest::newRow("service kind, empty endpoint")
            << u"cryptoQuote"_s << ConnectionOptions { { u"endpoint"_s, u""_s } } << u"native"_s << true
            << false;
        QTest::newRow("stored mode wins over the endpoint")
            << u"revenueStripe"_s
            << ConnectionOptions { { u"endpoint"_s, u"https://own.example/v"_s },
                                   { u"connectionMode"_s, u"native"_s } }
            << u"native"_s << true << false;
        // A stored mode comes back exactly as stored, but the native check is case-sensitive:
        // "Native" is returned unchanged and still does not count as native.
        QTest::newRow("native spelled otherwise")
            << u"revenueStripe"_s << ConnectionOptions { { u"connectionMode"_s, u"Native"_s } } << u"Native"_s
            << false << false;
        QTest::newRow("codex, nothing stored")
            << u"codexUsage"_s << ConnectionOptions {} << u"codexLocal"_s << false << true;
        QTest::newRow("codex custom")
            << u"codexUsageGauge"_s << ConnectionOptions { { u"connectionMode"_s, u"custom"_s } }
            << u"custom"_s << false << false;
        // The mode string alone does not decide. codexUsage matches no provider, so "native" is
        // read back but nativeMode stays false.
        QTest::newRow("codex native is no provider")
            << u"codexUsage"_s << ConnectionOptions { { u"connectionMode"_s, u"native"_s } } << u"native"_s
            << false << false;
        QTest::newRow("other kind") << u"notAKind"_s << ConnectionOptions {} << QString() << false << false;
        QTest::newRow("connected from the panel")
            << u"perplexityUsage"_s << ConnectionOptions { { u"connectionMode"_s, u"perplexitySession"_s } }
            << u"perplexitySession"_s << false << true;
        QTest::newRow("activity of a usage kind")
            << u"claudePlanUsage"_s << ConnectionOptions { { u"connectionMode"_s, u"claudeActivity"_s } }
            << u"claudeActivity"_s << false << true;
        // The local check looks at the kind too: codexLocal is local on codexUsage above, yet not
        // on a kind it does not belong to.
        QTest::newRow("codex mode on another kind")
            << u"notAKind"_s << ConnectionOptions { { u"connectionMode"_s, u"codexLocal"_s } }
            << u"codexLocal"_s << false << false;
    }

    void readsTheModeWithItsDefaults()
    {
        QFETCH(QString, kind);
        QFETCH(ConnectionOptions, options);
        QFETCH(QString, mode);
        QFETCH(bool, native);
        QFETCH(bool, local);
        const DockWidget widget { QUuid::createUuid(), kind, QString(), options };
        QCOMPARE(WidgetConnection::mode(widget), mode);
        QCOMPARE(WidgetConnection::nativeMode(widget), native);
        QCOMPARE(WidgetConnection::isLocalConnection(widget), local);
    }

    // The first of connected service, direct provider and usage provider decides.
    void matchesTheServiceBeforeTheProviders()
    {
        // The kind names two services, and github has to win over the later Linear. Changing the
        // matching order would change which service such a widget connects to.
        const WidgetConnection::Provider both = WidgetConnection::provider(u"analyticsGitHubLinear"_s);
        QCOMPARE(both.service, ConnectedService(ConnectedService::github));
        QVERIFY(!both.direct && !both.ai);
        const WidgetConnection::Provider usage = WidgetConnection::provider(u"grokUsage"_s);
        QVERIFY(!usage.service && !usage.direct && usage.ai);
        // The name ends in Usage like grokUsage, but none of the three groups takes it.
        QVERIFY(!WidgetConnection::provider(u"codexUsage"_s).isProvider());
    }

    void titlesTheCredentialByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("claude") << u"claudePlanUsageGauge"_s << u"Claude Code OAuth access token"_s;
        QTest::newRow("opencode") << u"openCodeUsage"_s << u"Coding plan API key"_s;
        QTest::newRow("glm") << u"glmUsage"_s << u"Coding plan API key"_s;
        QTest::newRow("copilot") << u"copilotUsage"_s << u"GitHub token with Copilot access"_s;
        // Both Cursor kinds contain the same product name but need different credentials, so a
        // lookup that stopped at "Cursor" would give one of them the wrong title.
        QTest::newRow("cursor") << u"cursorPersonalUsage"_s << u"WorkosCursorSessionToken value"_s;
        QTest::newRow("cursor team") << u"analyticsCursorUsage"_s << u"Cursor Team Admin API key"_s;
        QTest::newRow("grok") << u"grokUsage"_s << u"Grok CLI access token"_s;
        QTest::newRow("direct") << u"shopifyRevenue"_s << u"API key or access token"_s;
        QTest::newRow("service") << u"revenueStripe"_s << u"Service credential \u00b7 optional"_s;
        // With no provider to match, codexUsage gets the same title as a connected service, so
        // this text also serves as the fallback.
        QTest::newRow("codex") << u"codexUsage"_s << u"Service credential \u00b7 optional"_s;
    }

    void titlesTheCredentialByKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QCOMPARE(WidgetConnection::credentialTitle(kind), title);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(WidgetConnectionTest)
#include "WidgetConnectionTest.moc"
