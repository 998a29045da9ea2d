/*
 * Checks how an app's identity is derived from a path or from a running app. Table rows hold the
 * input and the expected identity, and one short test function for each of the two overloads
 * compares them.
 */
#include "services/icons/AppIdentity.h"

#include "platform/RunningApp.h"

#include <QTest>

class AppIdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ofPath_data();
    void ofPath();
    void ofRunningApp_data();
    void ofRunningApp();
};

void AppIdentityTest::ofPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("identity");

    QTest::newRow("desktop entry") << "/usr/share/applications/org.gnome.Nautilus.desktop"
                                   << "org.gnome.Nautilus";
    // Cutting the ending off would leave an empty identity, so the whole path is expected.
    QTest::newRow("entry without a name") << "/usr/share/applications/.desktop"
                                          << "/usr/share/applications/.desktop";
    // Without the desktop ending the path itself is the identity.
    QTest::newRow("not a desktop entry") << "/opt/tool/bin/tool"
                                         << "/opt/tool/bin/tool";
    // Empty input gives an empty identity and no error.
    QTest::newRow("empty") << ""
                           << "";
}

void AppIdentityTest::ofPath()
{
    QFETCH(QString, path);
    QFETCH(QString, identity);
    QCOMPARE(AppIdentity::of(path), identity);
}

void AppIdentityTest::ofRunningApp_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("identity");

    // The identifier is taken even though a path is present too.
    QTest::newRow("identifier wins") << "org.kde.dolphin"
                                     << "/usr/share/applications/org.kde.dolphin.desktop"
                                     << "org.kde.dolphin";
    // The path is expected whole, its ending included, unlike the entry name that the first path
    // row gives.
    QTest::newRow("path without identifier") << ""
                                             << "/opt/tool/tool.desktop"
                                             << "/opt/tool/tool.desktop";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void AppIdentityTest::ofRunningApp()
{
    QFETCH(QString, identifier);
    QFETCH(QString, path);
    QFETCH(QString, identity);

    RunningApp app;
    app.bundleIdentifier = identifier;
    app.bundlePath = path;
    QCOMPARE(AppIdentity::of(app), identity);
}

QTEST_GUILESS_MAIN(AppIdentityTest)
#include "AppIdentityTest.moc"
