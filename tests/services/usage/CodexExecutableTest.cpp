/*
 * Checks which executables CodexExecutable accepts and in what words it refuses the others. The
 * table-driven test hands made-up facts to refusal(), so any owner can be covered without changing
 * the ownership of real files. checksRealFiles() then sets real modes on disk and goes through
 * problem() and firstUsable(). Both compare against the same message constants and turn an absent
 * refusal into an empty string, so an empty string in an expectation means the file is accepted.
 */
#include "services/usage/CodexExecutable.h"

#include "support/Files.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using ExecutableFacts = std::optional<CodexExecutable::FileFacts>;
// Test data columns carry their values as meta types, so the optional has to be one for addColumn
// and QFETCH.
Q_DECLARE_METATYPE(ExecutableFacts)

namespace {

const QString executableMissing = u"Select the installed Codex executable in Connection Settings."_s;
const QString executableForeign
    = u"The Codex executable belongs to another user. Choose one owned by you or by root."_s;
const QString executableWritable
    = u"Other users can change the Codex executable. Remove its group and world write "
      "permission, or choose another one."_s;

// Passed to refusal() as the current user, so the table gives the same answers whoever runs the
// tests; 1001 then stands for somebody else.
constexpr uid_t executableUser = 1000;

} // namespace

class CodexExecutableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesWhatOthersCouldHaveChanged_data()
    {
        QTest::addColumn<ExecutableFacts>("facts");
        QTest::addColumn<QString>("refusal");
        using Facts = CodexExecutable::FileFacts;
        QTest::newRow("no file") << ExecutableFacts() << executableMissing;
        // The first flag is what fails the folder, the second what fails the file without execute
        // permission; the owner's id and the octal mode follow.
        QTest::newRow("folder") << ExecutableFacts(Facts { false, true, executableUser, 0755 })
                                << executableMissing;
        QTest::newRow("not executable")
            << ExecutableFacts(Facts { true, false, executableUser, 0644 }) << executableMissing;
        QTest::newRow("own") << ExecutableFacts(Facts { true, true, executableUser, 0755 }) << QString();
        QTest::newRow("root's") << ExecutableFacts(Facts { true, true, 0, 0755 }) << QString();
        QTest::newRow("owner may write")
            << ExecutableFacts(Facts { true, true, executableUser, 0700 }) << QString();
        QTest::newRow("another user's")
            << ExecutableFacts(Facts { true, true, 1001, 0755 }) << executableForeign;
        // 0775 & 0022 leaves 0020, the group's write bit, which is enough to refuse even the
        // user's own file.
        QTest::newRow("group writable")
            << ExecutableFacts(Facts { true, true, executableUser, 0775 }) << executableWritable;
        // 0757 & 0022 leaves 0002. Ownership by root does not excuse a mode that lets everyone
        // write.
        QTest::newRow("world writable")
            << ExecutableFacts(Facts { true, true, 0, 0757 }) << executableWritable;
        // With both faults present the owner is named, which fixes the order: ownership is judged
        // before the mode.
        QTest::newRow("another user's, writable")
            << ExecutableFacts(Facts { true, true, 1001, 0777 }) << executableForeign;
    }
    void refusesWhatOthersCouldHaveChanged()
    {
        QFETCH(ExecutableFacts, facts);
        QFETCH(QString, refusal);
        QCOMPARE(CodexExecutable::refusal(facts, executableUser).value_or(QString()), refusal);
    }

    void checksRealFiles()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString good = folder.filePath(u"codex"_s);
        const QString shared = folder.filePath(u"shared"_s);
        const QString plain = folder.filePath(u"plain"_s);
        for (const QString &path : { good, shared, plain }) {
            QVERIFY(writeFile(path, "#!/bin/sh\n"));
        }
        // Set explicitly because the mode a new file gets depends on the umask; the three files
        // differ in nothing else.
        QCOMPARE(::chmod(QFile::encodeName(good).constData(), 0700), 0);
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
        QCOMPARE(::chmod(QFile::encodeName(plain).constData(), 0600), 0);
        QCOMPARE(CodexExecutable::problem(good).value_or(QString()), QString());
        QCOMPARE(CodexExecutable::problem(shared).value_or(QString()), executableWritable);
        QCOMPARE(CodexExecutable::problem(plain).value_or(QString()), executableMissing);
        QCOMPARE(CodexExecutable::problem(QString()).value_or(QString()), executableMissing);
        // A folder usually has execute bits too, so this shows that they alone are not enough.
        QCOMPARE(CodexExecutable::problem(folder.path()).value_or(QString()), executableMissing);
        QCOMPARE(CodexExecutable::problem(folder.filePath(u"gone"_s)).value_or(QString()), executableMissing);

        // A link is judged by the file it leads to.
        const QString link = folder.filePath(u"link"_s);
        QVERIFY(QFile::link(good, link));
        QCOMPARE(CodexExecutable::problem(link).value_or(QString()), QString());

        // The first three are passed over for being absent, group writable and not executable. The
        // link would be accepted as well, but comes later, so the order of the list decides.
        QCOMPARE(CodexExecutable::firstUsable({ folder.filePath(u"gone"_s), shared, plain, good, link }),
                 good);
        QCOMPARE(CodexExecutable::firstUsable({ shared, plain }), QString());
    }

    void triesTheUsualPlacesInOrder()
    {
        const QStringList places = CodexExecutable::candidates(u"/home/ann"_s);
        // Only both ends and one member are pinned, so places in between can change without
        // breaking this test.
        QCOMPARE(places.first(), u"/home/ann/.local/bin/codex"_s);
        QVERIFY(places.contains(u"/usr/local/bin/codex"_s));
        QCOMPARE(places.last(), u"/usr/bin/codex"_s);
    }
};

QTEST_GUILESS_MAIN(CodexExecutableTest)
#include "CodexExecutableTest.moc"
