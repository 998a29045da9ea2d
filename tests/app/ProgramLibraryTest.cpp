#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <cstring>
#include <elf.h>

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

    // The loader reads every relocation of the library at start, and what it read stays resident
    // for as long as the program runs: the ten thousand relative ones are packed (DT_RELR), some
    // 5 KB in place of 260.
    void relativeRelocationsArePacked()
    {
        QFile file(QStringLiteral(HALVORN_PROGRAM_LIBRARY));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const uchar *bytes = file.map(0, file.size());
        QVERIFY(bytes);
        Elf64_Ehdr header;
        std::memcpy(&header, bytes, sizeof header);
        QVERIFY(std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64);
        bool packed = false;
        bool relativeInRela = false;
        for (int i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment;
            std::memcpy(&segment, bytes + header.e_phoff + qint64(i) * header.e_phentsize, sizeof segment);
            if (segment.p_type != PT_DYNAMIC) {
                continue;
            }
            for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= segment.p_filesz; at += sizeof(Elf64_Dyn)) {
                Elf64_Dyn entry;
                std::memcpy(&entry, bytes + segment.p_offset + at, sizeof entry);
                packed = packed || entry.d_tag == DT_RELR;
                relativeInRela = relativeInRela || (entry.d_tag == DT_RELACOUNT && entry.d_un.d_val > 0);
            }
        }
        QVERIFY(packed);
        QVERIFY(!relativeInRela);
    }
};

QTEST_GUILESS_MAIN(ProgramLibraryTest)
#include "ProgramLibraryTest.moc"
