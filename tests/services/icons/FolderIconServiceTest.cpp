/*
 * Checks how a chosen folder is validated, how an icon is set or reset on it, and how an icon
 * image is kept on disk. Failures arrive as DomainError, and the helpers turn them into their
 * message, or an empty string on success, so one comparison covers both cases. Writes go to an
 * in-memory setter that records its calls and gives a preset outcome, so no desktop is needed. The
 * files and links in the temporary folder are made once and shared by the tests.
 */
#include "services/icons/FolderIconService.h"

#include "model/common/DomainError.h"
#include "services/icons/FolderIdentities.h"
#include "support/Files.h"
#include "support/MemoryFolderIconSetter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Outcome = FolderIconSetter::Outcome;

// Lets the outcome be stored in a QVariant, which a test data column needs. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(FolderIconSetter::Outcome)

namespace {

// For calls that throw directly. Only DomainError is caught; any other exception passes through
// and fails the test.
template<typename Call>
QString thrown(Call call)
{
    try {
        call();
    } catch (const DomainError &failure) {
        return failure.message();
    }
    return {};
}

// The same for a coroutine, whose failure appears only when it is awaited. The task is taken by
// value so that it lives in this coroutine's frame until it ends.
QCoro::Task<QString> sentenceOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const DomainError &failure) {
        co_return failure.message();
    }
    co_return QString();
}

// The write run to its end: the sentence it fails with, or empty.
QString write(std::optional<QString> icon, const QString &folder, std::optional<FolderIdentity> expecting,
              FolderIconSetter &setter)
{
    // No icon means a reset, and no expected identity means that the folder is not compared with
    // an earlier choice.
    return QCoro::waitFor(sentenceOf(FolderIconService::write(std::move(icon), folder, expecting, setter)));
}

} // namespace

// Which folders may be changed, and the guard around setting an icon: the folder must still be
// the one chosen, and the desktop's answer becomes a sentence.
class FolderIconServiceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QString path(const QString &name) const { return m_folder.filePath(name); }

private Q_SLOTS:
    // Runs once, before the first test and before the data functions build addresses from these
    // paths.
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(path(u"Projects"_s)));
        QVERIFY(writeFile(path(u"notes.txt"_s), "x"));
        QVERIFY(QFile::link(path(u"Projects"_s), path(u"Link to Projects"_s)));
        // The link's target is never created, so the link exists but leads nowhere.
        QVERIFY(QFile::link(path(u"Nowhere"_s), path(u"Broken link"_s)));
    }

    void validate_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("folder") << QUrl::fromLocalFile(path(u"Projects"_s)) << path(u"Projects"_s)
                                << QString();
        // Validation returns the folder behind the link, not the path of the link.
        QTest::newRow("link to a folder")
            << QUrl::fromLocalFile(path(u"Link to Projects"_s)) << path(u"Projects"_s) << QString();
        QTest::newRow("web address") << QUrl(u"https://example.com/Projects"_s) << QString()
                                     << u"Choose a folder on this computer."_s;
        QTest::newRow("file") << QUrl::fromLocalFile(path(u"notes.txt"_s)) << QString()
                              << u"That is a file. Drop a folder here, or add an image to use as an icon."_s;
        // The marks around the name are Unicode isolates. They keep a name written right to left
        // from reordering the rest of the sentence.
        QTest::newRow("gone")
            << QUrl::fromLocalFile(path(u"Gone"_s)) << QString()
            << u"“\u2068Gone\u2069” is no longer there. Drag it in from the file manager again."_s;
        QTest::newRow("link to nothing")
            << QUrl::fromLocalFile(path(u"Broken link"_s)) << QString()
            << u"“\u2068Broken link\u2069” is no longer there. Drag it in from the file manager again."_s;
    }

    void validate()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, resolved);
        QFETCH(QString, sentence);
        QString result;
        // When the call throws, result is never assigned and stays empty, which the next check
        // relies on for the refused rows.
        QCOMPARE(thrown([&] { result = FolderIconService::validate(url, false); }), sentence);
        // Compared in canonical form, since the temporary folder may itself be reached through a
        // link. A row with no resolved path gives an empty string on both sides.
        QCOMPARE(result, QFileInfo(resolved).canonicalFilePath());
    }

    void writeChecksTheFolderIsStillTheChosenOne()
    {
        MemoryFolderIconSetter setter;
        const QString folder = path(u"Replaced"_s);
        QVERIFY(QDir().mkpath(folder));
        const FolderIdentity chosen = FolderIdentities::read(folder);
        // The first folder is moved aside, not deleted. It still exists, so the file system cannot
        // give its inode number to the new folder at the same path.
        QVERIFY(QDir().rename(folder, path(u"Replaced aside"_s)));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(write(u"/icon.png"_s, folder, chosen, setter),
                 u"This folder was replaced after you chose it. Choose it again before changing its icon."_s);
        // The check comes before the setter is called, so a replaced folder is never touched.
        QVERIFY(setter.calls.isEmpty());

        // The same path is accepted once its identity has been read again.
        QCOMPARE(write(u"/icon.png"_s, folder, FolderIdentities::read(folder), setter), QString());
        QCOMPARE(write(std::nullopt, folder, std::nullopt, setter), QString());
        // Two calls from three writes: the refused one left no trace, so index 0 is the set and
        // index 1 the reset.
        QCOMPARE(setter.calls.size(), 2);
        QCOMPARE(setter.calls.at(0).icon, std::optional(u"/icon.png"_s));
        QVERIFY(!setter.calls.at(1).icon);
    }

    void desktopAnswersBecomeSentences_data()
    {
        QTest::addColumn<Outcome>("outcome");
        // True passes an icon, false passes none. The two refused rows differ only in this, and
        // their sentences say "set" or "reset" to match.
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("refused set")
            << Outcome::refused << true
            << u"This computer refused to set the icon on “\u2068Projects\u2069”. Check the folder's permissions and try again."_s;
        QTest::newRow("refused reset")
            << Outcome::refused << false
            << u"This computer refused to reset the icon on “\u2068Projects\u2069”. Check the folder's permissions and try again."_s;
        QTest::newRow("no metadata service")
            << Outcome::noMetadataService << true
            << u"Folder icons need the desktop's file metadata service (gvfs), which isn't running."_s;
        QTest::newRow("settings file left alone")
            << Outcome::settingsFileRefused << true
            << u"“\u2068Projects\u2069” holds a .directory file that is not a "
               u"small, plain settings file, so its icon was "
               u"left as it was. Remove that file, then try again."_s;
        QTest::newRow("done") << Outcome::done << true << QString();
    }

    void desktopAnswersBecomeSentences()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, setting);
        QFETCH(QString, sentence);
        MemoryFolderIconSetter setter;
        setter.outcome = outcome;
        const auto icon = setting ? std::optional(u"/icon.png"_s) : std::nullopt;
        // The folder is given through its link, yet the sentence names Projects and the setter
        // receives the canonical path of the target.
        QCOMPARE(write(icon, path(u"Link to Projects"_s), std::nullopt, setter), sentence);
        // Exactly one call for each outcome, so a refusal is not tried again.
        QCOMPARE(setter.calls.size(), 1);
        QCOMPARE(setter.calls.first().folder, QFileInfo(path(u"Projects"_s)).canonicalFilePath());
    }

    void keptIconsAreNamedByContentAndOwnerOnly()
    {
        QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::red);
        // Neither data nor FolderIcons exists yet, so keeping the icon has to create both.
        const QString folder = path(u"data/FolderIcons"_s);
        const QString kept = FolderIconService::keep(icon, folder);
        // Keeping the same picture again gives the same path, not a second name.
        QCOMPARE(FolderIconService::keep(icon, folder), kept);
        QCOMPARE(QFileInfo(kept).fileName().size(), 64 + 4);
        QCOMPARE(QImage(kept).pixelColor(3, 3), QColor(Qt::red));
        // The word struct is needed because the function stat hides the type of the same name.
        struct stat info
        { };
        QCOMPARE(::stat(QFile::encodeName(kept).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also holds. What is left is read and
        // write for the owner and nothing for others.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // A folder also needs the execute bit to be entered, hence 0700 here and 0600 for the
        // file.
        QCOMPARE(info.st_mode & 0777, 0700u);

        // A folder that cannot be made is said in words, never as the system's error text.
        QVERIFY(writeFile(path(u"blocked"_s), "x"));
        // Its parent is a plain file, so this folder cannot be made whatever rights the user
        // running the test has.
        const QString blocked = path(u"blocked/FolderIcons"_s);
        QCOMPARE(
            thrown([&] { FolderIconService::keep(icon, blocked); }),
            u"The folder icon couldn't be saved. Check that the disk has room and that you may write to "_s
                + u"“\u2068"_s + blocked + u"\u2069”, then try again."_s);
    }
};

QTEST_MAIN(FolderIconServiceTest)
#include "FolderIconServiceTest.moc"
