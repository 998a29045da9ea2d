#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Loads the program library as the launcher does (now, with its symbols global) and then each
// module given, in a Python process: nothing of Qt or of the layers is in it beforehand, so a
// module resolves the program's types against the library or not at all.
QString programLibraryLoader()
{
    return QStringList {
        u"import ctypes, os, sys"_s,
        u"program = ctypes.CDLL(sys.argv[1], mode=os.RTLD_NOW | os.RTLD_GLOBAL)"_s,
        u"program.halvorn_main"_s,
        u"for module in sys.argv[2:]:"_s,
        u"    ctypes.CDLL(module, mode=os.RTLD_NOW)"_s,
    }
        .join(u'\n');
}

#ifdef __SANITIZE_ADDRESS__
// The address sanitizer's runtime this test runs with, as the loader mapped it.
QString sanitizerRuntime()
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf('/');
        if (at >= 0 && line.contains("/libasan.so")) {
            return QString::fromLocal8Bit(line.mid(at));
        }
    }
    return {};
}
#endif

} // namespace

class ProgramLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The calendar, voice and HEIC modules link none of the layers: started through the
    // launcher, they take the program's types from its library.
    void everyModuleLoadsAgainstTheProgram()
    {
        const QString library = QStringLiteral(HALVORN_PROGRAM_LIBRARY);
        const QFileInfoList modules
            = QFileInfo(library).dir().entryInfoList({ u"libhalvorn_*.so"_s }, QDir::Files);
        QStringList names;
        QStringList arguments { u"-c"_s, programLibraryLoader(), library };
        for (const QFileInfo &module : modules) {
            names.append(module.fileName());
            arguments.append(module.absoluteFilePath());
        }
        for (const char *module : { "libhalvorn_calendar.so", "libhalvorn_heif.so", "libhalvorn_voice.so" }) {
            QVERIFY2(names.contains(QLatin1String(module)), module);
        }
        QProcess python;
#ifdef __SANITIZE_ADDRESS__
        // A library built with the address sanitizer loads only where its runtime came first.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LD_PRELOAD"_s, sanitizerRuntime());
        python.setProcessEnvironment(environment);
#endif
        python.start(u"python3"_s, arguments);
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
                 python.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(ProgramLibraryTest)
#include "ProgramLibraryTest.moc"
