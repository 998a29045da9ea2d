#include "platform/files/DesktopEntryLauncher.h"

#include "platform/files/DesktopEntry.h"

#include <QDir>
#include <QProcess>
#include <QStringView>

using namespace Qt::StringLiterals;

namespace {

// The kinds of file field code a line can hold (at most one).
enum class FileCode
{
    none,
    single,
    list,
};

bool isSeparator(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Characters a shell would act on. Unquoted in an Exec line they mean the line counts on a
// shell, which it never gets here.
bool isShellCharacter(QChar c)
{
    return QStringView(u"><|&;$*?()`~#").contains(c);
}

// Inside double quotes a backslash escapes only these.
bool isQuotedEscape(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// The words of the line with quoting undone: double quotes (with their four escapes), single
// quotes and backslashes outside quotes. A word may join quoted and unquoted parts.
std::optional<QStringList> splitLine(const QString &line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (isSeparator(c)) {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c == u'"') {
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                const QChar quoted = line.at(i);
                if (quoted == u'"') {
                    closed = true;
                    break;
                }
                if (quoted == u'\\' && i + 1 < line.size() && isQuotedEscape(line.at(i + 1))) {
                    word += line.at(++i);
                } else {
                    word += quoted;
                }
            }
            if (!closed) {
                return std::nullopt;
            }
        } else if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0) {
                return std::nullopt;
            }
            word += QStringView(line).sliced(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\') {
            if (i + 1 == line.size()) {
                return std::nullopt;
            }
            word += line.at(++i);
        } else if (isShellCharacter(c)) {
            return std::nullopt;
        } else {
            word += c;
        }
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}

// Checks the field codes of every word and tells which file code the line holds; nothing for
// an unknown code, a lone "%", %F, %U or %i inside a longer word, more than one file code, or
// a field code in the program's name.
std::optional<FileCode> checkFieldCodes(const QStringList &words)
{
    FileCode found = FileCode::none;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString &word = words.at(w);
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != u'%') {
                continue;
            }
            if (w == 0 || i + 1 == word.size()) {
                return std::nullopt;
            }
            const QChar code = word.at(++i);
            if (code == u'f' || code == u'u' || code == u'F' || code == u'U') {
                const bool list = code == u'F' || code == u'U';
                if (found != FileCode::none || (list && word.size() != 2)) {
                    return std::nullopt;
                }
                found = list ? FileCode::list : FileCode::single;
            } else if (code == u'i') {
                if (word.size() != 2) {
                    return std::nullopt;
                }
            } else if (!QStringView(u"%ckdDnNvm").contains(code)) {
                return std::nullopt;
            }
        }
    }
    return found;
}

// The arguments with the field codes filled in for these files. A word made of field codes
// alone that comes out empty is left out; a quoted empty word stays.
QStringList expand(const QStringList &words, const DesktopEntry &entry, const QString &entryPath,
                   const QStringList &files)
{
    QStringList arguments;
    for (const QString &word : words) {
        if (word == u"%F"_s || word == u"%U"_s) {
            arguments.append(files);
            continue;
        }
        if (word == u"%i"_s) {
            if (!entry.iconName().isEmpty()) {
                arguments << u"--icon"_s << entry.iconName();
            }
            continue;
        }
        QString text;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != u'%') {
                text += word.at(i);
                continue;
            }
            const QChar code = word.at(++i);
            if (code == u'%') {
                text += u'%';
            } else if (code == u'f' || code == u'u') {
                text += files.value(0);
            } else if (code == u'c') {
                text += entry.name();
            } else if (code == u'k') {
                text += entryPath;
            }
            // The deprecated codes stand for nothing.
        }
        if (!text.isEmpty() || word.isEmpty()) {
            arguments.append(text);
        }
    }
    return arguments;
}

} // namespace

namespace DesktopEntryLauncher {

std::optional<QList<LaunchCommand>> commands(const DesktopEntry &entry, const QString &entryPath,
                                             const QStringList &files)
{
    if (!entry.isApplication()) {
        return std::nullopt;
    }
    const std::optional<QStringList> words = splitLine(entry.value(u"Exec"_s));
    if (!words || words->isEmpty()) {
        return std::nullopt;
    }
    const std::optional<FileCode> fileCode = checkFieldCodes(*words);
    if (!fileCode) {
        return std::nullopt;
    }
    const QString &program = words->first();
    if (program.isEmpty() || program.contains(u'=')) {
        return std::nullopt;
    }

    QList<QStringList> fileSets;
    if (*fileCode == FileCode::single && files.size() > 1) {
        for (const QString &file : files) {
            fileSets.append(QStringList { file });
        }
    } else {
        fileSets.append(files);
    }

    const QString path = entry.value(u"Path"_s);
    const QString workingDirectory = QDir::isAbsolutePath(path) ? path : QString();
    const bool inTerminal = entry.isTrue(u"Terminal"_s);

    QList<LaunchCommand> result;
    for (const QStringList &set : std::as_const(fileSets)) {
        QStringList arguments = expand(words->sliced(1), entry, entryPath, set);
        LaunchCommand command { program, std::move(arguments), workingDirectory };
        if (inTerminal) {
            // Debian's alternative for the user's terminal; "-e" takes the command as words.
            command.arguments.prepend(command.program);
            command.arguments.prepend(u"-e"_s);
            command.program = u"x-terminal-emulator"_s;
        }
        result.append(std::move(command));
    }
    return result;
}

bool launch(const QString &entryPath, const QStringList &files)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(entryPath);
    if (!entry) {
        return false;
    }
    const std::optional<QList<LaunchCommand>> list = commands(*entry, entryPath, files);
    if (!list) {
        return false;
    }
    bool started = true;
    for (const LaunchCommand &command : *list) {
        started = QProcess::startDetached(command.program, command.arguments, command.workingDirectory)
            && started;
    }
    return started;
}

} // namespace DesktopEntryLauncher
