/*
 * Checks that a file picker opens the right QFileDialog for a request and passes the user's choice
 * back. A test builds a FilePicker::Request, hands it to pick() with a chooser from Answers, then
 * reaches the open panel through dialog() or dialogs() and confirms or rejects it in code. What
 * the chooser recorded is compared with what was chosen; a rejected panel must leave no record.
 * The set-up table shares one picker, while the other tests make their own. initTestCase() has to
 * run first, as it makes the folder and the file that several tests choose.
 */
#include "ui/shell/DialogFilePicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Every answer the chooser got, in order.
struct Answers
{
    // One entry for each call of the chooser, so a cancelled panel (no entry) can be told from one
    // confirmed with an empty choice (an empty entry).
    QList<QStringList> received;

    std::function<void(const QStringList &)> chooser()
    {
        // The callback holds this object's address: an Answers must stay where it is for as long
        // as a panel that may still answer is open.
        return [this](const QStringList &paths) { received.append(paths); };
    }
};

// Sets only the three flags the tests vary most; the other fields keep their defaults, and a test
// that needs more sets them on the result.
FilePicker::Request request(bool directories, bool multiple, bool applications)
{
    FilePicker::Request request;
    request.directories = directories;
    request.multiple = multiple;
    request.applications = applications;
    return request;
}

// allWidgets() also lists hidden widgets, so a panel that is closed but not yet deleted still
// counts here. Its order is not defined, so compare the result only with a list of one or none.
QList<QFileDialog *> fileDialogs()
{
    QList<QFileDialog *> dialogs;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
            dialogs.append(dialog);
        }
    }
    return dialogs;
}

// QFileDialog hides accept(), which checks the selection as the panel's own button does.
void confirm(QFileDialog &dialog)
{
    // accept() is public in QDialog and virtual, so the call compiles through the base class and
    // still runs QFileDialog's own override.
    static_cast<QDialog &>(dialog).accept();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name.
class DialogFilePickerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void setsUpThePanel_data();
    void setsUpThePanel();
    void answersOnlyAConfirmedPanel();
    void filesAndFoldersInOnePanel();
    void twoOpenPanelsAnswerEachTheirOwn();
    void aModalPanelIsAnsweredBeforePickReturns();
    void buildsAPanelOnlyWhileOneIsOpen();
    void aSavePanelOffersTheSuggestedKind_data();
    void aSavePanelOffersTheSuggestedKind();
    void aTitledPanelShowsItsMessageInside_data();
    void aTitledPanelShowsItsMessageInside();
    void namedFiltersNeedNoMimeDatabase();
    void aStartFolderThatIsNotThereStartsAtHome();

private:
    QTemporaryDir m_folder;
    QString m_file;
    // One picker for every row of the set-up table: each request sets the whole panel up again.
    std::unique_ptr<DialogFilePicker> m_shared;
};

void DialogFilePickerTest::initTestCase()
{
    // A failure in initTestCase() keeps the tests from running at all, so none of them works with
    // a folder or file that was never made.
    QVERIFY(m_folder.isValid());
    m_file = m_folder.filePath(u"notes.txt"_s);
    QFile file(m_file);
    // Opening for writing is what creates the empty file; the panels that pick existing files need
    // it on disk.
    QVERIFY(file.open(QIODevice::WriteOnly));
    m_shared = std::make_unique<DialogFilePicker>();
}

void DialogFilePickerTest::cleanupTestCase()
{
    m_shared.reset();
}

void DialogFilePickerTest::setsUpThePanel_data()
{
    QTest::addColumn<bool>("directories");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<bool>("applications");
    QTest::addColumn<QFileDialog::FileMode>("mode");
    QTest::addColumn<QString>("filter");

    QTest::newRow("one file") << false << false << false << QFileDialog::ExistingFile << u"All files (*)"_s;
    QTest::newRow("several files") << false << true << false << QFileDialog::ExistingFiles
                                   << u"All files (*)"_s;
    QTest::newRow("applications") << false << true << true << QFileDialog::ExistingFiles
                                  << u"Applications (*.desktop)"_s;
    // Asks for several and still expects Directory, since QFileDialog has no mode for choosing
    // more than one folder.
    QTest::newRow("a folder") << true << true << false << QFileDialog::Directory << u"All files (*)"_s;
}

void DialogFilePickerTest::setsUpThePanel()
{
    QFETCH(bool, directories);
    QFETCH(bool, multiple);
    QFETCH(bool, applications);
    QFETCH(QFileDialog::FileMode, mode);
    QFETCH(QString, filter);

    // With a shared picker the order of the rows matters: "a folder" follows "applications", so it
    // fails if the "Applications (*.desktop)" filter is carried over into the next request.
    DialogFilePicker &picker = *m_shared;
    Answers answers;
    picker.pick(request(directories, multiple, applications), answers.chooser());

    QVERIFY(picker.dialog() && picker.dialog()->isVisible());
    QCOMPARE(picker.dialog()->fileMode(), mode);
    QCOMPARE(picker.dialog()->testOption(QFileDialog::ShowDirsOnly), directories);
    QCOMPARE(picker.dialog()->nameFilters(), QStringList { filter });
    QCOMPARE(picker.dialog()->acceptMode(), QFileDialog::AcceptOpen);
    // Closes the panel before the row ends: the shared picker lives on, while its chooser points
    // at the local answers.
    picker.dialog()->reject();
    QVERIFY(answers.received.isEmpty());
}

void DialogFilePickerTest::answersOnlyAConfirmedPanel()
{
    DialogFilePicker picker;
    Answers answers;

    picker.pick(request(false, false, false), answers.chooser());
    picker.dialog()->reject();
    QVERIFY(answers.received.isEmpty());

    picker.pick(request(false, false, false), answers.chooser());
    picker.dialog()->setDirectory(m_folder.path());
    picker.dialog()->selectFile(m_file);
    confirm(*picker.dialog());
    // One answer with one path in it: the panel rejected before has added nothing.
    QCOMPARE(answers.received, QList<QStringList> { { m_file } });

    picker.pick(request(true, false, false), answers.chooser());
    picker.dialog()->setDirectory(m_folder.path());
    picker.dialog()->selectFile(m_folder.path());
    confirm(*picker.dialog());
    // The same Answers collects over all three panels: none from the rejected one, then the file,
    // then the folder.
    QCOMPARE(answers.received.size(), 2);
    QCOMPARE(answers.received.last(), QStringList { m_folder.path() });
}

// The workflow's "Add Files…": one panel takes a folder as it takes a file, and starts at home.
void DialogFilePickerTest::filesAndFoldersInOnePanel()
{
    DialogFilePicker picker;
    Answers answers;
    FilePicker::Request both = request(false, true, false);
    both.filesAndFolders = true;
    both.prompt = u"Add"_s;
    for (const QString &chosen : { m_folder.path(), m_file }) {
        picker.pick(both, answers.chooser());
        QFileDialog &dialog = *picker.dialog();
        // Checked on both turns, so the second panel must start at home too, although the first
        // was moved to another folder. Canonical paths keep a home reached through a symbolic link
        // from failing the comparison.
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir::home().canonicalPath());
        QCOMPARE(dialog.labelText(QFileDialog::Accept), u"Add"_s);
        // Goes to the folder that holds the choice: the parent of m_folder on the first turn,
        // m_folder itself on the second.
        dialog.setDirectory(QFileInfo(chosen).absolutePath());
        dialog.selectFile(chosen);
        confirm(dialog);
        QCOMPARE(answers.received.last(), QStringList { chosen });
    }
    QCOMPARE(answers.received.size(), 2);
}

void DialogFilePickerTest::twoOpenPanelsAnswerEachTheirOwn()
{
    DialogFilePicker picker;
    Answers first;
    Answers second;

    picker.pick(request(false, false, false), first.chooser());
    picker.pick(request(true, false, false), second.chooser());
    // The list runs in the order of opening: 0 is the file panel, 1 the folder panel. It is copied
    // before either closes, so these positions hold after the later one is answered.
    const QList<QFileDialog *> open = picker.dialogs();
    QCOMPARE(open.size(), 2);
    QVERIFY(open.at(0)->isVisible() && open.at(1)->isVisible());

    // The later panel is answered first; each answer reaches the request that opened its panel.
    open.at(1)->setDirectory(m_folder.path());
    open.at(1)->selectFile(m_folder.path());
    confirm(*open.at(1));
    open.at(0)->setDirectory(m_folder.path());
    open.at(0)->selectFile(m_file);
    confirm(*open.at(0));

    QCOMPARE(first.received, QList<QStringList> { { m_file } });
    QCOMPARE(second.received, QList<QStringList> { { m_folder.path() } });
}

// The library's "Add to Dock": the panel holds the program until it closes, and the choice is made
// by the time pick() returns.
void DialogFilePickerTest::aModalPanelIsAnsweredBeforePickReturns()
{
    DialogFilePicker picker;
    for (const bool confirmed : { false, true }) {
        Answers answers;
        bool shownModal = false;
        // Has to be queued before pick(), which does not return while the modal panel is open; the
        // timer fires in the event loop that runs meanwhile, and closes the panel.
        QTimer::singleShot(0, this, [&] {
            QFileDialog *dialog = picker.dialog();
            // Only noted here and checked after pick(): a failing QVERIFY would leave just this
            // lambda, and the panel would stay open with pick() waiting on it.
            shownModal = dialog && dialog == QApplication::activeModalWidget();
            if (!confirmed) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(m_folder.path());
            dialog->selectFile(m_folder.path());
            confirm(*dialog);
        });
        FilePicker::Request folder = request(true, false, false);
        folder.modal = true;
        picker.pick(folder, answers.chooser());
        QVERIFY(shownModal);
        // Either state will do, as a closed panel may be deleted only at a later turn of the event
        // loop.
        QVERIFY(!picker.dialog() || !picker.dialog()->isVisible());
        QCOMPARE(answers.received,
                 confirmed ? QList<QStringList> { { m_folder.path() } } : QList<QStringList> {});
    }
}

void DialogFilePickerTest::buildsAPanelOnlyWhileOneIsOpen()
{
    // A panel, shown or not, watches the folder it lists. (Panels closed before go at the next
    // turn of the event loop.)
    DialogFilePicker picker;
    QTRY_COMPARE(fileDialogs().size(), 0);

    Answers answers;
    picker.pick(request(false, false, false), answers.chooser());
    // Compares the whole list, so there must be exactly one panel in the program and it must be
    // this picker's.
    QTRY_COMPARE(fileDialogs(), QList<QFileDialog *> { picker.dialog() });
    picker.dialog()->reject();
    QTRY_COMPARE(fileDialogs().size(), 0);
    // Once the panel is deleted the picker must give null, not a pointer to what is gone.
    QVERIFY(!picker.dialog());
}

// A save panel with no types asked for offers the kind of the name it suggests, named as asked
// or as the desktop knows it, and adds its suffix to a name typed without one.
void DialogFilePickerTest::aSavePanelOffersTheSuggestedKind_data()
{
    QTest::addColumn<QString>("suggestedName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("a kind named") << u"My Dock.halvornspacetest"_s << u"Halvorn Space"_s
                                  << QStringList({ u"Halvorn Space (*.halvornspacetest)"_s, u"All files (*)"_s })
                                  << u"halvornspacetest"_s;
    // Without a kind, an unknown suffix names itself in capitals: "halvornspacetest" becomes
    // "HALVORNSPACETEST files".
    QTest::newRow("a suffix the desktop does not know")
        << u"My Dock.halvornspacetest"_s << QString()
        << QStringList({ u"HALVORNSPACETEST files (*.halvornspacetest)"_s, u"All files (*)"_s })
        << u"halvornspacetest"_s;
    QTest::newRow("a suffix the desktop knows")
        << u"Notes.txt"_s << QString() << QStringList({ u"plain text document (*.txt)"_s, u"All files (*)"_s })
        << u"txt"_s;
    QTest::newRow("no suffix") << u"Notes"_s << QString() << QStringList { u"All files (*)"_s } << QString();
}

void DialogFilePickerTest::aSavePanelOffersTheSuggestedKind()
{
    QFETCH(QString, suggestedName);
    QFETCH(QString, kind);
    QFETCH(QStringList, filters);
    QFETCH(QString, suffix);

    DialogFilePicker picker;
    Answers answers;
    FilePicker::Request save;
    save.save = true;
    save.suggestedName = suggestedName;
    save.kind = kind;
    picker.pick(save, answers.chooser());
    QVERIFY(picker.dialog());
    QCOMPARE(picker.dialog()->nameFilters(), filters);
    // The suffix is held without its dot; with the first row's, "My Dock" typed alone is saved as
    // "My Dock.halvornspacetest".
    QCOMPARE(picker.dialog()->defaultSuffix(), suffix);
    picker.dialog()->reject();
    QVERIFY(answers.received.isEmpty());
}

// A long message makes a poor title: a panel given a title of its own shows the message as a
// line inside.
void DialogFilePickerTest::aTitledPanelShowsItsMessageInside_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("line");
    // The test function repeats this sentence word for word as the request's message; change both
    // together.
    const QString message = u"A long line that tells what the file will carry and what it leaves behind."_s;
    QTest::newRow("titled") << u"Save It"_s << u"Save It"_s << message;
    QTest::newRow("the message as the title") << QString() << message << QString();
}

void DialogFilePickerTest::aTitledPanelShowsItsMessageInside()
{
    QFETCH(QString, title);
    QFETCH(QString, shownTitle);
    QFETCH(QString, line);
    DialogFilePicker picker;
    Answers answers;
    FilePicker::Request save;
    save.save = true;
    save.suggestedName = u"Mine.halvornspacetest"_s;
    save.title = title;
    save.message = u"A long line that tells what the file will carry and what it leaves behind."_s;
    picker.pick(save, answers.chooser());
    QVERIFY(picker.dialog());
    QCOMPARE(picker.dialog()->windowTitle(), shownTitle);
    // Null is the expected result in the row without a title, so the comparison below reads a
    // missing label as no line.
    auto *shown = picker.dialog()->findChild<QLabel *>(u"message"_s);
    QCOMPARE(shown ? shown->text() : QString(), line);
    if (shown) {
        QVERIFY(shown->isVisible());
        // Plain text shows characters such as < and & as written; a label left to guess the format
        // could take them for markup.
        QCOMPARE(shown->textFormat(), Qt::PlainText);
    }
    picker.dialog()->reject();
}

// A type of our own is known to the MIME database only once installed: a panel asked by name
// offers the files all the same.
void DialogFilePickerTest::namedFiltersNeedNoMimeDatabase()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile space(folder.filePath(u"Evening.halvornspace"_s));
    QVERIFY(space.open(QIODevice::WriteOnly));
    space.close();

    FilePicker::Request asked;
    asked.nameFilters = { u"Halvorn Space (*.halvornspace)"_s, u"All files (*)"_s };
    asked.startFolder = folder.path();
    DialogFilePicker picker;
    Answers answers;
    picker.pick(asked, answers.chooser());
    QFileDialog &dialog = *picker.dialog();
    QCOMPARE(dialog.nameFilters(), asked.nameFilters);
    // The first filter asked for must also be the one in force, so the panel opens listing the
    // .halvornspace files.
    QCOMPARE(dialog.selectedNameFilter(), asked.nameFilters.first());
    dialog.selectFile(space.fileName());
    confirm(dialog);
    QCOMPARE(answers.received, QList<QStringList> { { space.fileName() } });
}

// A start folder that is not there never leaves the panel in the process's working folder,
// where a confirmed choice would write into whatever folder the program was started from.
void DialogFilePickerTest::aStartFolderThatIsNotThereStartsAtHome()
{
    QTemporaryDir working;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));
    // Puts the working folder back on every way out, a failed check included. Declared after
    // working, it runs before that folder is deleted, so the process never stands in a removed
    // folder.
    const auto restored = qScopeGuard([&before] { QDir::setCurrent(before); });
    FilePicker::Request asked;
    asked.directories = true;
    // Neither "missing" nor the folder below it exists, though m_folder does: the panel must go
    // home, not to the nearest parent that is there.
    asked.startFolder = m_folder.filePath(u"missing/.claude"_s);
    DialogFilePicker picker;
    Answers answers;
    picker.pick(asked, answers.chooser());
    QVERIFY(picker.dialog());
    QCOMPARE(picker.dialog()->directory().absolutePath(), QDir(QDir::homePath()).absolutePath());
    picker.dialog()->reject();
}

// Makes the QApplication that the panels need before running the slots. The .moc include that
// follows is needed because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(DialogFilePickerTest)
#include "DialogFilePickerTest.moc"
