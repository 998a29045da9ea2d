#pragma once

#include "services/connection/ServiceHTTPError.h"
#include "support/TestStore.h"

#include <QTest>
#include <memory>

// A widget with a fresh id.
inline DockWidget widget(const QString &kind, const QString &title, QMap<QString, QString> options = {})
{
    return DockWidget { QUuid::createUuid(), kind, title, std::move(options) };
}

// Pins the display to the profile named by `text`.
inline void pin(DockConfiguration &config, const QString &display, const QString &text)
{
    DesktopOptions options = config.desktopOptions();
    options.displayProfiles.insert(display, text);
    config.setDesktopOptions(options);
}

// The base of the tests of the store's operations: a fresh store per test function. Every
// loader answers "too many requests", so a refresh leaves a retry time behind.
class OperationsFixture : public QObject
{
    Q_OBJECT

protected:
    AppStore &makeStore(const DockConfiguration &config)
    {
        AppStore &store = m_test->create();
        store.setConfig(config);
        return store;
    }

    TestStore &testStore() { return *m_test; }

private Q_SLOTS:
    void init()
    {
        m_test = std::make_unique<TestStore>();
        QVERIFY(m_test->folder.isValid());
        m_test->environment.loaders = rateLimitedLoaders();
    }

    void cleanup() { m_test.reset(); }

private:
    static QCoro::Task<RemoteValue> rateLimited()
    {
        throw ServiceHTTPError(429, std::nullopt);
        co_return RemoteValue {};
    }

    static RemoteLoaders rateLimitedLoaders()
    {
        RemoteLoaders loaders;
        loaders.metric = [](DockWidget) { return rateLimited(); };
        loaders.weather = [](QString, bool) { return rateLimited(); };
        loaders.forecast = [](double, double, QString, bool) { return rateLimited(); };
        loaders.coordinate = []() -> QCoro::Task<Coordinate> { co_return Coordinate {}; };
        loaders.perplexity = [] { return rateLimited(); };
        return loaders;
    }

    std::unique_ptr<TestStore> m_test;
};
