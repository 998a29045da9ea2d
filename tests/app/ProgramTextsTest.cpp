#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <cstring>
#include <elf.h>

// The texts the program shows come from its read-only data: literal strings in UTF-8 and the
// UTF-16 of Qt's string literals. None of them may name the other platform's things. Stored keys
// such as "foldersInFinder" are identifiers, not words, and do not match.
class ProgramTextsTest : public QObject
{
    Q_OBJECT

    // The bytes of one section of a 64-bit ELF file, empty when it has none or is no such file.
    static QByteArray section(const QByteArray &elf, const QByteArray &name)
    {
        Elf64_Ehdr header {};
        if (elf.size() < qsizetype(sizeof header) || !elf.startsWith(ELFMAG)
            || elf.at(EI_CLASS) != ELFCLASS64) {
            return {};
        }
        memcpy(&header, elf.constData(), sizeof header);
        const auto fits = [&elf](quint64 offset, quint64 size) {
            return offset <= quint64(elf.size()) && size <= quint64(elf.size()) - offset;
        };
        const auto sectionAt = [&](int index) {
            Elf64_Shdr entry {};
            const quint64 offset = header.e_shoff + quint64(index) * header.e_shentsize;
            if (header.e_shentsize == sizeof entry && fits(offset, sizeof entry)) {
                memcpy(&entry, elf.constData() + offset, sizeof entry);
            }
            return entry;
        };
        const Elf64_Shdr names = sectionAt(header.e_shstrndx);
        if (!fits(names.sh_offset, names.sh_size)) {
            return {};
        }
        const QByteArray nameTable = elf.mid(qsizetype(names.sh_offset), qsizetype(names.sh_size));
        for (int index = 0; index < header.e_shnum; ++index) {
            const Elf64_Shdr entry = sectionAt(index);
            if (entry.sh_name < quint64(nameTable.size())
                && QByteArrayView(nameTable.constData() + entry.sh_name) == name
                && fits(entry.sh_offset, entry.sh_size)) {
                return elf.mid(qsizetype(entry.sh_offset), qsizetype(entry.sh_size));
            }
        }
        return {};
    }

    // Runs of at least three printable characters.
    static void collect(const QString &decoded, QStringList &found)
    {
        QString run;
        const auto flush = [&] {
            if (run.size() >= 3) {
                found << run;
            }
            run.clear();
        };
        for (const QChar c : decoded) {
            if (c.isPrint() && !c.isSurrogate()) {
                run += c;
            } else {
                flush();
            }
        }
        flush();
    }

    static QStringList utf8Texts(const QByteArray &bytes)
    {
        QStringList found;
        collect(QString::fromUtf8(bytes), found);
        return found;
    }

    // Qt's literals are aligned to two bytes; both alignments are read all the same.
    static QStringList utf16Texts(const QByteArray &bytes)
    {
        QStringList found;
        for (int shift = 0; shift < 2; ++shift) {
            QString decoded;
            decoded.reserve(bytes.size() / 2);
            for (qsizetype i = shift; i + 1 < bytes.size(); i += 2) {
                decoded += QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
            }
            collect(decoded, found);
        }
        return found;
    }

private Q_SLOTS:
    void namesNoOtherPlatformsThings()
    {
        // The launcher's few words, and the program library's.
        QStringList utf8;
        QStringList utf16;
        for (const char *path : { HALVORN_EXECUTABLE, HALVORN_PROGRAM_LIBRARY }) {
            QFile program(QString::fromUtf8(path));
            QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(program.errorString()));
            const QByteArray rodata = section(program.readAll(), ".rodata");
            QVERIFY(!rodata.isEmpty());
            utf8 += utf8Texts(rodata);
            utf16 += utf16Texts(rodata);
        }
        // The reader finds the program's own words in both encodings: a catalog name written as
        // plain bytes and a button's title written as a Qt literal.
        QVERIFY(utf8.contains(QStringLiteral("Nearby Sharing")));
        QVERIFY(utf16.contains(QStringLiteral("Open Nearby Sharing")));

        static const QRegularExpression foreign(
            QStringLiteral("\\b(macOS|Mac|Finder|Keychain|Spotlight|AirDrop|Photos library|[Mm]enu bar)\\b"));
        // Checks that report where they stand (the sanitizers', assertions) keep their source
        // file's path, which no one reads as the program's words.
        static const QRegularExpression sourcePath(QStringLiteral("^\\S*/\\w+\\.(cpp|h)$"));
        QStringList offending;
        for (const QString &text : utf8 + utf16) {
            if (foreign.match(text).hasMatch() && !sourcePath.match(text).hasMatch()) {
                offending << text;
            }
        }
        offending.removeDuplicates();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(QStringLiteral("\n"))));
    }
};

QTEST_GUILESS_MAIN(ProgramTextsTest)
#include "ProgramTextsTest.moc"
