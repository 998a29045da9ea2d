#include "platform/PluginModule.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPluginLoader>
#include <QStringList>
#include <memory>

namespace {

// The folder of the running program: modules are found relative to it, also before (or
// without) an application object.
QString programFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QStringList moduleFolders()
{
    const QDir program(programFolder());
    QStringList folders { program.absolutePath(),
                          program.absoluteFilePath(QStringLiteral(HALVORN_MODULE_INSTALL_RELATIVE)) };
    // Test programs and the benchmarks run from their own folders of the build tree.
    const QString built = QStringLiteral(HALVORN_MODULE_BUILD_DIR);
    if (!folders.contains(built)) {
        folders.append(built);
    }
    return folders;
}

struct Modules
{
    QMutex mutex;
    // A module that failed to load stays null, so the failure is logged once.
    QHash<QString, std::shared_ptr<QPluginLoader>> loaders;
};

Modules &modules()
{
    static Modules shared;
    return shared;
}

std::shared_ptr<QPluginLoader> open(const QString &name)
{
    const QString file = QStringLiteral("libhalvorn_%1.so").arg(name);
    QStringList reasons;
    for (const QString &folder : moduleFolders()) {
        const QString path = QDir(folder).absoluteFilePath(file);
        if (!QFileInfo::exists(path)) {
            continue;
        }
        auto loader = std::make_shared<QPluginLoader>(path);
        if (QObject *root = loader->instance()) {
            // Loaded from a worker thread, the root still belongs to the main thread, which
            // outlives every worker.
            if (QCoreApplication *application = QCoreApplication::instance()) {
                root->moveToThread(application->thread());
            }
            return loader;
        }
        reasons.append(loader->errorString());
    }
    qCWarning(lcPlatform).noquote() << "The module" << file << "could not be loaded:"
                                    << (reasons.isEmpty() ? QStringLiteral("it is not installed.")
                                                          : reasons.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace

namespace PluginModule {

QObject *instance(const QString &name)
{
    Modules &shared = modules();
    const QMutexLocker lock(&shared.mutex);
    auto found = shared.loaders.find(name);
    if (found == shared.loaders.end()) {
        found = shared.loaders.insert(name, open(name));
    }
    return *found ? (*found)->instance() : nullptr;
}

} // namespace PluginModule
