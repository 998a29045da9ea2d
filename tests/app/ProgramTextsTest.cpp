#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <elf.h>

// The texts the program shows come from its read-only data: literal strings in UTF-8 and the
// UTF-16 of Qt's string literals. None of them may name the other platform's things; stored keys
// such as "foldersInFinder" are identifiers, not words, and are not matched.
class ProgramTextsTest : public QObject
{
    Q_OBJECT

    // The bytes of one section of the program's ELF file, empty when it has none.
    static QByteArray section(const QByteArray &elf, const QByteArray &name)
    {
        if (elf.size() < qsizetype(sizeof(Elf64_Ehdr)) || !elf.startsWith(ELFMAG)
            || elf.at(EI_CLASS) != ELFCLASS64) {
            return {};
        }
        Elf64_Ehdr header;
        memcpy(&header, elf.constData(), sizeof header);
        const auto sectionAt = [&](int index) {
            Elf64_Shdr entry {};
            const quint64 offset = header.e_shoff + quint64(index) * header.e_shentsize;
            if (offset + sizeof entry <= quint64(elf.size())) {
                memcpy(&entry, elf.constData() + offset, sizeof entry);
            }
            return entry;
        };
        const Elf64_Shdr names = sectionAt(header.e_shstrndx);
        for (int index = 0; index < header.e_shnum; ++index) {
            const Elf64_Shdr entry = sectionAt(index);
            const char *entryName = elf.constData() + names.sh_offset + entry.sh_name;
            if (name == entryName && entry.sh_offset + entry.sh_size <= quint64(elf.size())) {
                return elf.mid(qsizetype(entry.sh_offset), qsizetype(entry.sh_size));
            }
        }
        return {};
    }

    // Runs of printable text in the bytes, read both as UTF-8 and as UTF-16 (little endian).
    static QStringList texts(const QByteArray &bytes)
    {
        QStringList found;
        QString run;
        const auto flush = [&] {
            if (run.size() >= 3) {
                found << run;
            }
            run.clear();
        };
        for (const QString &decoded : QString::fromUtf8(bytes).split(QChar(0))) {
            for (const QChar c : decoded) {
                c.isPrint() ? void(run += c) : flush();
            }
            flush();
        }
        for (int shift = 0; shift < 2; ++shift) {
            for (qsizetype i = shift; i + 1 < bytes.size(); i += 2) {
                const QChar c(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
                c.isPrint() && (c.unicode() < 0xD800 || c.unicode() > 0xDFFF) ? void(run += c) : flush();
            }
            flush();
        }
        return found;
    }

private Q_SLOTS:
    void namesNoMacThings()
    {
        QFile program(QStringLiteral(HALVORN_EXECUTABLE));
        QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(program.errorString()));
        const QByteArray rodata = section(program.readAll(), ".rodata");
        QVERIFY(!rodata.isEmpty());
        const QStringList strings = texts(rodata);
        // Sanity: the reader does find the program's own sentences in both encodings.
        QVERIFY(strings.filter(QStringLiteral("Halvorn is already running")).size()
                + strings.filter(QStringLiteral("could not write")).size() > 0);

        static const QRegularExpression foreign(
            QStringLiteral("\\b(macOS|Mac|Finder|Keychain|Spotlight|AirDrop|Photos library)\\b"));
        QStringList offending;
        for (const QString &text : strings) {
            if (foreign.match(text).hasMatch()) {
                offending << text;
            }
        }
        offending.removeDuplicates();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(QStringLiteral("\n"))));
    }
};

QTEST_GUILESS_MAIN(ProgramTextsTest)
#include "ProgramTextsTest.moc"
