/*
 * Sends a drag's enter, move and drop straight to three windows and checks that each takes a copy,
 * a link where no copy is offered, or nothing when only a move is. Each window is wrapped in a
 * Target that owns its models and a temporary folder with something to drop. For every data row
 * the test builds a fresh Target through makeTarget(), sends the three events in the order of a
 * real drag, and then asks took() whether the model reacted, since an accepted event alone doesn't
 * show that.
 */
#include "ui/dock/CopyDrop.h"

#include "services/icons/FolderArtwork.h"
#include "services/icons/FolderIconDelivery.h"
#include "services/icons/FolderIconModel.h"
#include "services/spaces/SpaceImportModel.h"
#include "support/AnsweringFilePicker.h"
#include "support/Files.h"
#include "support/ManualClock.h"
#include "support/MemoryFolderIconSetter.h"
#include "support/Pictures.h"
#include "support/SpaceFixtures.h"
#include "support/TestStore.h"
#include "ui/icons/CustomAppIconModel.h"
#include "ui/icons/CustomAppIconPicker.h"
#include "ui/icons/FolderIconTargetCard.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/spaces/SpaceImportView.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A window that takes drops, over the models it works with, and the file a user would drop on
// it.
class Target
{
public:
    virtual ~Target() = default;
    virtual QWidget &widget() = 0;
    virtual QString dropped() const = 0;
    // Whether the window went on with the drop.
    virtual bool took() const = 0;

protected:
    // In the base, so it is there before the members of a derived class are built and is removed
    // after they are gone; dropped() and the member initialisers build their paths from it.
    QTemporaryDir m_folder;
};

class AppIconEditor : public Target
{
public:
    AppIconEditor() { writeFile(dropped(), Pictures::png(Pictures::solid(64, 64, Qt::red))); }
    QWidget &widget() override { return m_view; }
    QString dropped() const override { return m_folder.filePath(u"red.png"_s); }
    bool took() const override { return m_model.filename() == u"red.png"_s; }

private:
    // Order matters: the model takes the store and the picker, the view takes the model, and they
    // are destroyed in reverse.
    TestStore m_test;
    AppStore &m_store = m_test.create();
    AnsweringFilePicker m_files;
    CustomAppIconModel m_model { m_store,    m_files, u"org.example.Notes"_s,
                                 u"Notes"_s, QIcon(), [](const QByteArray &bytes) { return bytes; } };
    CustomAppIconPicker m_view { m_model };
};

class FolderIconsCard : public Target
{
public:
    FolderIconsCard() { QDir().mkpath(dropped()); }
    // Waits for work still running in the shared pool while the models and the folder exist;
    // members are destroyed only after this body.
    ~FolderIconsCard() override { PanelWork::pool().waitForDone(); }
    QWidget &widget() override { return m_card; }
    QString dropped() const override { return m_folder.filePath(u"Projects"_s); }
    // The model's target is compared in canonical form, as the temporary folder may lie behind a
    // symbolic link. The folder must exist for this: a missing one has an empty canonical path.
    bool took() const override { return m_model.target() == QFileInfo(dropped()).canonicalFilePath(); }

private:
    ManualClock m_clock;
    QNetworkAccessManager m_network;
    FolderIconDelivery m_delivery { m_folder.filePath(u"cache"_s), QUrl(u"https://127.0.0.1:9/"_s), m_clock,
                                    m_network };
    FolderArtwork m_artwork { QString(), m_delivery };
    MemoryFolderIconSetter m_setter;
    AnsweringFilePicker m_files;
    FolderIconModel m_model { FolderIconModel::Parts { m_folder.filePath(u"data"_s), QString(), QString(),
                                                       m_artwork, m_setter, m_files } };
    QWidget m_window;
    FolderIconTargetCard m_card { m_model, &m_window, &m_window };
};

class SpaceImportWindow : public Target
{
public:
    SpaceImportWindow() { writeFile(dropped(), SpaceFixtures::bytes(SpaceFixtures::space(u"Studio"_s))); }
    QWidget &widget() override { return m_view; }
    QString dropped() const override { return m_folder.filePath(u"Studio.halvornspace"_s); }
    // Reading may still be under way or already done when asked, so either counts.
    bool took() const override { return m_model.isReading() || m_model.preview(); }

private:
    AnsweringFilePicker m_files;
    SpaceImportModel m_model { m_files, [](const SpacePreview &) { return QUuid::createUuid(); } };
    SpaceImportView m_view { m_model };
};

std::unique_ptr<Target> makeTarget(const QString &name)
{
    if (name == u"app icon editor"_s) {
        return std::make_unique<AppIconEditor>();
    }
    if (name == u"folder icons"_s) {
        return std::make_unique<FolderIconsCard>();
    }
    // Any other name ends here, so a new target needs a branch above as well as an entry in the
    // data rows.
    return std::make_unique<SpaceImportWindow>();
}

} // namespace

// Every window that takes dropped files beside the dock: a file manager offering every action
// proposes a move, which would let it delete the original once the drop is done, so each takes a
// copy, or a link where only that is offered, as the dock does.
class CopyDropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesACopyNeverAMove_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("offeredActions");
        QTest::addColumn<int>("taken");

        for (const QString &target : { u"app icon editor"_s, u"folder icons"_s, u"space import"_s }) {
            const auto name = [&target](const char *offer) {
                return (target + u", "_s + QLatin1StringView(offer)).toUtf8();
            };
            QTest::newRow(name("copy, move and link").constData())
                << target << int(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) << int(Qt::CopyAction);
            QTest::newRow(name("copy and move").constData())
                << target << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction);
            QTest::newRow(name("move and link").constData())
                << target << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::LinkAction);
            QTest::newRow(name("move only is refused").constData())
                << target << int(Qt::MoveAction) << int(Qt::IgnoreAction);
        }
    }
    void takesACopyNeverAMove()
    {
        QFETCH(QString, target);
        QFETCH(int, offeredActions);
        QFETCH(int, taken);
        // The rows hold plain integers. Copy, move and link are 1, 2 and 4, so `move and link`
        // arrives as 6 and 4 is expected back.
        const Qt::DropActions offered(QFlag { offeredActions });
        const std::unique_ptr<Target> window = makeTarget(target);
        QWidget &widget = window->widget();
        widget.resize(600, 400);
        widget.show();
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(window->dropped()) });
        // Taken after the resize, so the point is inside whatever size the widget settled on.
        const QPoint centre = widget.rect().center();
        const bool accepted = taken != int(Qt::IgnoreAction);

        // Without keys held, a source that offers a move proposes it.
        QDragEnterEvent enter(centre, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QDragMoveEvent move(centre, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        QCOMPARE(move.isAccepted(), accepted);
        QDropEvent drop(centre, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        // The action means something only on an accepted event, so a refused one is not asked for
        // it.
        if (accepted) {
            QCOMPARE(int(enter.dropAction()), taken);
            QCOMPARE(int(move.dropAction()), taken);
            QCOMPARE(int(drop.dropAction()), taken);
            // The model may go on with the file after the drop returns, so this polls.
            QTRY_VERIFY(window->took());
        } else {
            // Lets work queued by a wrongly taken drop run first, so that took() would show it.
            QCoreApplication::processEvents();
            QVERIFY(!window->took());
        }
    }
};

QTEST_MAIN(CopyDropTest)
#include "CopyDropTest.moc"
