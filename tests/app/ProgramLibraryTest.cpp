#include <QDir>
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
        python.start(u"python3"_s, arguments);
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
                 python.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(ProgramLibraryTest)
#include "ProgramLibraryTest.moc"
