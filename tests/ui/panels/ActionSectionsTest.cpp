/*
 * Tests the panels that open from action widgets: the spacing of their sections, what their
 * buttons ask of the desktop, and the texts and lists they show. Most tests build an
 * OpenedActions, which makes a store with one widget of the given kind and a panel on it. They
 * then click or show that panel and read the result from the section's widgets, the store's error
 * or the requests the recording opener has kept. Files and desktop entries are written before the
 * click or the show that has to find them, and spies are set before the action whose signal they
 * wait for. No store or panel is shared between tests.
 */
#include "platform/media/VoiceRecorder.h"
#include "store/Captures.h"
#include "support/Files.h"
#include "support/Gaps.h"
#include "support/PrivatePulseServer.h"
#include "support/RecordingOpener.h"
#include "support/TemporaryApplications.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/NearbySharingSection.h"
#include "ui/panels/sections/PhotoSection.h"
#include "ui/panels/sections/ScreenshotSection.h"
#include "ui/panels/sections/VoiceLibraryView.h"
#include "ui/panels/sections/VoiceSection.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One store, one widget and its panel. Members are destroyed in reverse order, so the panel goes
// first, while the store it refers to still exists.
struct OpenedActions
{
    TestStore t;
    RecordingOpener opener;
    AppStore *store = nullptr;
    std::unique_ptr<WidgetPanel> panel;

    explicit OpenedActions(const QString &kind)
    {
        // The environment is filled in before create(), so that the store starts out with the
        // recording opener and a pictures folder inside the test's own folder. That folder is only
        // named here, not made.
        t.environment.opener = &opener;
        t.environment.picturesFolder = t.folder.filePath(u"Pictures"_s);
        store = &t.create();
        store->add(kind);
        // add() has just put the widget in, and it is read back as the last one in the store. The
        // panel needs the id it was given there.
        const DockWidget widget = store->widgets().constLast();
        panel = std::make_unique<WidgetPanel>(widget.id, *store, widget);
    }

    // Gives the panel's content as the section type the test expects. The cast yields null for
    // another type, so the kind passed to the constructor and Section must belong together; the
    // assertion stops a debug build on a mismatch.
    template<typename Section>
    Section &section() const
    {
        auto *section = qobject_cast<Section *>(panel->content());
        Q_ASSERT(section);
        return *section;
    }
};

// Writes a small file and then dates it, in that order because writing would set the time anew. A
// failed check returns from this helper only: the test is marked failed, but its caller runs on.
void touchActionFile(const QString &path, const QDateTime &modified)
{
    QVERIFY(writeFile(path, "memo"));
    QFile file(path);
    // Setting the time needs an open file, and ReadWrite opens it without emptying it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class ActionSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // These sections have no column of their own: their views sit in the panel's, one gap of
    // the panel's apart.
    void sectionsSitInThePanelsColumn_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             { "appLauncher", "screenshotCapture", "keyboardCleaner", "voiceMemo", "photosRecent", "airdrop",
               "calculator", "colorPicker", "emojiRecents", "scratchNote", "calendarDayProgress" }) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }

    void sectionsSitInThePanelsColumn()
    {
        QFETCH(QString, kind);
        OpenedActions opened(kind);
        // A launcher with its application shows both of its buttons.
        opened.store->set(opened.panel->id(), u"path"_s, u"/usr/share/applications/tool.desktop"_s);
        // The layout gives its items their places once the panel is shown, so geometry is read
        // only after the window is exposed.
        opened.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.panel.get()));
        QLayout *column = opened.panel->content()->layout();
        QVERIFY(column);
        QList<QRect> shown;
        for (int index = 0; index < column->count(); ++index) {
            QLayoutItem *item = column->itemAt(index);
            // Spacers and items whose widget is hidden take no place of their own, so the gap is
            // measured between neighbours that are really seen.
            if (!item->spacerItem() && !item->isEmpty()) {
                shown.append(item->geometry());
            }
        }
        // With fewer than two items the loop below would compare nothing and the test would pass
        // without a check.
        QVERIFY2(shown.size() >= 2, qPrintable(QString::number(shown.size())));
        for (qsizetype index = 1; index < shown.size(); ++index) {
            // QRect::bottom() is the last row inside the rectangle, hence the 1. An item at top 0
            // and 20 high has bottom 19; with the next one at top 28 the gap is 28 - 20 = 8.
            const int gap = shown.at(index).top() - (shown.at(index - 1).bottom() + 1);
            QCOMPARE(gap, WidgetPanel::sectionSpacing);
        }
    }

    void screenshotClosesPanelFirst()
    {
        OpenedActions opened(u"screenshotCapture"_s);
        QSignalSpy closed(opened.panel.get(), &WidgetPanel::closeRequested);
        auto &section = opened.section<ScreenshotSection>();
        QCOMPARE(section.captureButton()->text(), u"Capture Screenshot…"_s);
        QTest::mouseClick(section.captureButton(), Qt::LeftButton);
        // Counted without waiting, so the panel must ask to be closed within the click itself.
        QCOMPARE(closed.count(), 1);
    }

    void nearbySharingOpensTheDesktopsSharingApp_data()
    {
        // Entries as "<home or system>/<desktop entry id>", " hidden" appended for a deleted one.
        QTest::addColumn<QStringList>("installed");
        // The entry that should be launched, written the same way; empty where the click should
        // end in an error instead.
        QTest::addColumn<QString>("opened");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList { u"system/org.kde.kdeconnect.app"_s }
                             << u"system/org.kde.kdeconnect.app"_s;
        // The preferred app is listed second, so the result cannot come from simply taking the
        // first one installed.
        QTest::newRow("the preferred of two")
            << QStringList { u"system/org.gnome.Shell.Extensions.GSConnect"_s, u"home/org.x.Warpinator"_s }
            << u"home/org.x.Warpinator"_s;
        QTest::newRow("another app only") << QStringList { u"system/org.gnome.Nautilus"_s } << QString();
        // The user's hidden entry also covers the system's entry with the same id, so Warpinator
        // counts as absent and the choice falls to KDE Connect.
        QTest::newRow("hidden by the user")
            << QStringList { u"home/org.x.Warpinator hidden"_s, u"system/org.x.Warpinator"_s,
                             u"system/org.kde.kdeconnect.app"_s }
            << u"system/org.kde.kdeconnect.app"_s;
        QTest::newRow("only hidden") << QStringList { u"home/warpinator hidden"_s, u"system/warpinator"_s }
                                     << QString();
    }

    void nearbySharingOpensTheDesktopsSharingApp()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, opened);
        const TemporaryApplications applications;
        const auto entryPath = [&applications](const QString &where) { return applications.entryPath(where); };
        for (const QString &app : installed) {
            const bool hidden = app.endsWith(u" hidden"_s);
            // The part before the first space is the place and id: "home/org.x.Warpinator hidden"
            // gives "home/org.x.Warpinator". The mark itself only decides whether the Hidden line
            // is written.
            QVERIFY(writeFile(entryPath(app.section(u' ', 0, 0)),
                              "[Desktop Entry]\nType=Application\nName=Share\nExec=share %F\n"
                                  + QByteArray(hidden ? "Hidden=true\n" : "")));
        }

        OpenedActions panel(u"airdrop"_s);
        QCOMPARE(panel.section<NearbySharingSection>().openButton()->text(), u"Open Nearby Sharing"_s);
        QTest::mouseClick(panel.section<NearbySharingSection>().openButton(), Qt::LeftButton);
        if (opened.isEmpty()) {
            QCOMPARE(
                panel.store->error().value_or(QString()),
                u"No app for sharing with nearby devices is installed. Install Warpinator, KDE Connect or "
                "GSConnect, then try again."_s);
            QVERIFY(panel.opener.requests.isEmpty());
        } else {
            // The whole list is compared, so exactly one entry is launched, and by the path of the
            // file written above.
            QCOMPARE(panel.opener.requests, QStringList { u"launchEntry "_s + entryPath(opened) });
            QVERIFY(!panel.store->error());
        }
    }

    void photoShowsButtonAndNoteUntilLoaded()
    {
        OpenedActions opened(u"photosRecent"_s);
        auto &section = opened.section<PhotoSection>();
        QVERIFY(section.picture()->isHidden());
        QCOMPARE(section.showButton()->text(), u"Show latest photo…"_s);

        QImage picture(640, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // The fixture only names the pictures folder, and QImage::save makes no folders, so it is
        // made here.
        QVERIFY(QDir().mkpath(opened.t.folder.filePath(u"Pictures"_s)));
        QVERIFY(picture.save(opened.t.folder.filePath(u"Pictures/trip.png"_s)));
        QSignalSpy photo(opened.store, &AppStore::photoChanged);
        QTest::mouseClick(section.showButton(), Qt::LeftButton);
        // wait() counts only signals that come after it is called, so the photo must arrive from
        // the event loop after the click has returned.
        QVERIFY(photo.wait());
        QVERIFY(!section.picture()->isHidden());
        QVERIFY(section.picture()->pixmap().deviceIndependentSize().height() <= PhotoSection::pictureLimit);
    }

    // The times are out of step with the order of writing: a.b at 60 s, Loud at 30 s, Memo-1 at 0
    // s. notes.txt, at 90 s, would head the list if other files than recordings were let in. The
    // names also show that just the last suffix is cut from a title, and that ".WAV" is accepted
    // in capitals.
    void voiceListsMemosNewestFirst()
    {
        OpenedActions opened(u"voiceMemo"_s);
        const QString memos = opened.store->paths().voiceMemosFolder();
        const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        touchActionFile(memos + u"/Memo-1.m4a"_s, base);
        touchActionFile(memos + u"/a.b.m4a"_s, base.addSecs(60));
        touchActionFile(memos + u"/Loud.WAV"_s, base.addSecs(30));
        touchActionFile(memos + u"/notes.txt"_s, base.addSecs(90));
        auto &section = opened.section<VoiceSection>();
        QCOMPARE(section.status()->text(), u"Record a local voice memo."_s);
        QCOMPARE(section.recordButton()->text(), u"Record Voice Memo"_s);
        VoiceLibraryView *library = section.library();
        QSignalSpy listed(library, &VoiceLibraryView::listed);
        opened.panel->show();
        QVERIFY(listed.wait());
        QStringList titles;
        for (const VoiceMemoRow *row : library->rows()) {
            titles.append(row->title());
        }
        QCOMPARE(titles, (QStringList { u"a.b"_s, u"Loud"_s, u"Memo-1"_s }));
        QVERIFY(library->emptyLabel()->isHidden());
        // The rows, which the list stacks without a figure of its own, stand the default spacing
        // apart.
        for (int index = 1; index < library->rows().size(); ++index) {
            // Tried repeatedly, since the rows may get their final places only after the list has
            // been reported.
            QTRY_COMPARE(gapBetween(*library->rows().at(index - 1), *library->rows().at(index), Qt::Vertical),
                         Theme::defaultSpacing);
        }

        // Row 1 is Loud, the second newest; its request keeps the file's own spelling of the
        // suffix.
        QTest::mouseClick(library->rows().at(1)->revealButton(), Qt::LeftButton);
        QCOMPARE(opened.opener.requests, QStringList { u"reveal "_s + memos + u"/Loud.WAV"_s });
    }

    // A long name stays on its one line and gives way: the row's buttons stay in the panel.
    void voiceMemoLongNameKeepsTheRowInThePanel()
    {
        OpenedActions opened(u"voiceMemo"_s);
        const QString memos = opened.store->paths().voiceMemosFolder();
        // With its suffix the name has 124 characters, within the 255 bytes common file systems
        // allow, yet far wider than a panel.
        const QString name = QString(120, u'w');
        touchActionFile(memos + u'/' + name + u".m4a"_s, QDateTime::currentDateTimeUtc());
        VoiceLibraryView *library = opened.section<VoiceSection>().library();
        QSignalSpy listed(library, &VoiceLibraryView::listed);
        opened.panel->show();
        QVERIFY(listed.wait());
        QCOMPARE(library->rows().size(), 1);
        const VoiceMemoRow *row = library->rows().constFirst();
        QCOMPARE(row->title(), name);
        const WidgetPanel *panel = opened.panel.get();
        // The button's rectangle in the panel's coordinates, worked out anew at each try because
        // the layout may still be moving it.
        const auto reveal = [panel, row] {
            return QRect(row->revealButton()->mapTo(panel, QPoint()), row->revealButton()->size());
        };
        QTRY_VERIFY2(panel->rect().contains(reveal()),
                     qPrintable(u"%1 beyond %2"_s.arg(reveal().right()).arg(panel->width())));
    }

    // A memo's row stands its play button, its name and its reveal button the default spacing
    // apart, and its name the same above its date.
    void voiceMemoRowStandsTheDefaultSpacingApart()
    {
        VoiceMemoRow row(
            LocalLibraryItem { QUrl::fromLocalFile(u"/memos/Memo.m4a"_s), QDateTime::currentDateTime(), 4 });
        // The row gets just the height it asks for, so no spare height can widen the vertical gap
        // measured below.
        row.resize(360, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(gapBetween(*row.playButton(), *row.dateLabel(), Qt::Horizontal), Theme::defaultSpacing);
        QCOMPARE(gapBetween(*row.dateLabel(), *row.revealButton(), Qt::Horizontal), Theme::defaultSpacing);
        const QWidget *name = shownControl(row, u"Memo"_s);
        QVERIFY(name);
        QCOMPARE(gapBetween(*name, *row.dateLabel(), Qt::Vertical), Theme::defaultSpacing);
    }

    // A memo's time is hours and minutes, also where the locale's short format has seconds, in
    // the desktop's second caption style.
    void voiceMemoTimeShowsHoursAndMinutes()
    {
        const QDateTime modified = QDateTime(QDate(2026, 3, 7), QTime(9, 20, 34));
        const QLocale before;
        QLocale::setDefault(QLocale::c());
        // The default locale holds for the whole process. The guard puts it back also when a
        // failed check returns early, so later tests are not affected.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        const VoiceMemoRow row(LocalLibraryItem { QUrl::fromLocalFile(u"/memos/Memo.m4a"_s), modified, 4 });
        QStringList texts;
        for (const QLabel *label : row.findChildren<QLabel *>()) {
            texts.append(label->text());
        }
        // This text is also the beginning of "Mar 7, 2026, 9:20:34", so the match alone does not
        // rule out seconds; the next check does.
        QVERIFY2(texts.filter(u"Mar 7, 2026, 9:20"_s).size() == 1, qPrintable(texts.join(u" | "_s)));
        QVERIFY2(texts.filter(u"9:20:34"_s).isEmpty(), qPrintable(texts.join(u" | "_s)));
        QCOMPARE(row.dateLabel()->text(), texts.filter(u"Mar 7, 2026, 9:20"_s).constFirst());
        // QFontInfo gives the size of the font really used, in pixels, however the size was set.
        QCOMPARE(QFontInfo(row.dateLabel()->font()).pixelSize(), 10);
        QCOMPARE(row.dateLabel()->font().letterSpacing(), 0.0);
    }

    // The sound server goes away while a memo records: the section says so in full, wrapped
    // within the panel, not cut at its edge.
    void voiceSaysWhileTheServerIsAwayWithinThePanel()
    {
        // Declared before the panel and store, so the server object outlives them. The sine source
        // stands in for a microphone, and the test needs no sound hardware.
        PrivatePulseServer pulse;
        if (!pulse.available()) {
            QSKIP("PulseAudio is not installed");
        }
        QVERIFY(pulse.start());
        QVERIFY(pulse.pactl(
            { "load-module", "module-sine-source", "source_name=voice", "rate=44100", "frequency=440" }));
        QVERIFY(pulse.pactl({ "set-default-source", "voice" }));
        // The recording may start only once the new default source can be found, so the search is
        // repeated until it is.
        QTRY_VERIFY(VoiceRecorder::findMicrophone().result() == MicrophoneSearch::found);
        OpenedActions opened(u"voiceMemo"_s);
        opened.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.panel.get()));
        opened.store->toggleRecording();
        QTRY_VERIFY(opened.store->isRecording());
        pulse.stop();
        QTRY_VERIFY_WITH_TIMEOUT(opened.store->captures().isWaitingForServer(), 20000);

        const QLabel *status = opened.section<VoiceSection>().status();
        QCOMPARE(status->text(), VoiceRecorder::awaySentence);
        const WidgetPanel *panel = opened.panel.get();
        const auto shown = [panel, status] { return QRect(status->mapTo(panel, QPoint()), status->size()); };
        // The first column of the right margin. With a width of 320 and a margin of 16 this is
        // 304, and the label's last column may be 303 at most.
        const int inside = panel->width() - int(WidgetPanel::margin);
        QTRY_VERIFY2(shown().right() < inside,
                     qPrintable(u"%1 beyond %2"_s.arg(shown().right()).arg(inside)));
        // Every line of it shown at the width it has.
        const auto needed = [status] {
            // The height the text takes when wrapped at the label's present width; 10000 is merely
            // ample room to measure in.
            return status->fontMetrics()
                .boundingRect(QRect(0, 0, status->width(), 10000), Qt::TextWordWrap, status->text())
                .height();
        };
        WidgetPanel *window = opened.panel.get();
        // Resizes and measures again at each try, because the panel's size hint can change as the
        // wrapped text is laid out.
        const auto fitted = [window, status, &needed] {
            // As tall as what it holds asks, as its window makes it.
            window->resize(window->width(), window->sizeHint().height());
            return needed() <= status->height();
        };
        QTRY_VERIFY2(fitted(), qPrintable(u"%1 of %2"_s.arg(status->height()).arg(needed())));
        opened.store->toggleRecording();
    }

    // Starts with no memo folder at all: the listing must still report back and show its empty
    // text. Once the click returns, the folder must exist and the opener must have been asked for
    // it, so neither may be put off.
    void voiceFolderIsMadeAndOpened()
    {
        OpenedActions opened(u"voiceMemo"_s);
        auto &section = opened.section<VoiceSection>();
        const QString memos = opened.store->paths().voiceMemosFolder();
        QVERIFY(!QFileInfo::exists(memos));
        QSignalSpy listed(section.library(), &VoiceLibraryView::listed);
        opened.panel->show();
        QVERIFY(listed.wait());
        QVERIFY(section.library()->emptyLabel()->isVisible());
        QCOMPARE(section.library()->emptyLabel()->text(), u"Your recordings will appear here."_s);
        QTest::mouseClick(section.folderButton(), Qt::LeftButton);
        QVERIFY(QFileInfo(memos).isDir());
        QCOMPARE(opened.opener.requests, QStringList { u"openFolder "_s + memos });
    }
};

// Makes the application object the widgets need and runs the private slots, each with its _data
// rows where it has them. The moc file is included because the Q_OBJECT class is declared in a
// source file.
QTEST_MAIN(ActionSectionsTest)
#include "ActionSectionsTest.moc"
