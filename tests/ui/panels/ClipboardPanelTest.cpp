/*
 * Exercises the clipboard section inside a real WidgetPanel: its off face, group picker, row
 * menus, list layout, painting and drag contents. OpenedClipboard wires a store to an in-memory
 * pasteboard and a recording opener, then tests record entries through the history and read back
 * what the panel shows, by accessibility names, geometry or painted marks. Entries appear newest
 * first, so row numbers run against the order of recording. Checks that depend on layout or
 * background decoding wait with the QTRY macros, which keep the event loop running.
 */
#include "ui/panels/sections/ClipboardPanel.h"

#include "model/common/DisplayText.h"
#include "services/clipboard/ClipboardPanelModel.h"
#include "services/clipboard/ClipboardStore.h"
#include "support/Contrast.h"
#include "support/Gaps.h"
#include "support/LaidOutText.h"
#include "support/MemoryPasteboard.h"
#include "support/PaintRecorder.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/SegmentButton.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/ClipboardList.h"
#include "ui/panels/sections/ClipboardRow.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Kind = ClipboardEntry::Kind;

// A store of its own with a clipboard widget and its panel shown offscreen; the panel puts
// entries on a pasteboard in memory and shows files through a recording opener.
struct OpenedClipboard
{
    // The panel is declared last and so destroyed first, while the store, pasteboard and opener it
    // works with still exist.
    TestStore t;
    MemoryPasteboard pasteboard;
    RecordingOpener opener;
    AppStore *store = nullptr;
    std::unique_ptr<WidgetPanel> panel;

    explicit OpenedClipboard(bool enabled = true)
    {
        t.environment.pasteboard = &pasteboard;
        t.environment.opener = &opener;
        store = &t.create();
        if (enabled) {
            // The configuration is copied, changed and set back whole; the other settings keep
            // their values.
            DockConfiguration configuration = store->config();
            configuration.clipboardEnabled = true;
            store->setConfig(configuration);
        }
        store->add(u"clipboard"_s);
        reopen();
    }

    // The widget's panel, opened anew on the history as it is.
    void reopen()
    {
        // The new panel is built before the assignment deletes the old one, so for a moment both
        // exist. A test that measures work done by the new one resets the old one first.
        const DockWidget widget = store->widgets().constLast();
        panel = std::make_unique<WidgetPanel>(widget.id, *store, widget);
        panel->resize(int(WidgetPanel::panelWidth), 600);
        panel->show();
    }

    // Valid only while the panel's content is a ClipboardPanel; otherwise the cast gives null and
    // the dereference is undefined.
    ClipboardPanel &section() const { return *qobject_cast<ClipboardPanel *>(panel->content()); }
    ClipboardStore &history() const { return store->clipboard(); }

    // Records oldest first, so the last one given ends up at the top.
    void record(Kind kind, const QString &value) const { history().record({ kind, value, std::nullopt }); }

    QStringList segmentTitles() const
    {
        QStringList titles;
        for (const QAbstractButton *segment : section().segments()) {
            titles.append(segment->text());
        }
        return titles;
    }

    ClipboardList &list() const { return *section().list(); }

    // The rows' titles, as a screen reader reads them.
    QStringList rowTitles() const
    {
        QStringList titles;
        // The rows are painted and are not widgets, so their names come from the list's accessible
        // children, one for each row.
        QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(&list());
        for (int row = 0; row < rows->childCount(); ++row) {
            titles.append(rows->child(row)->text(QAccessible::Name));
        }
        return titles;
    }

    // A null action stands for a separator and is written as "-". Only the texts are returned,
    // because owner, and whatever it holds, ends with the call.
    QStringList menuOf(int row) const
    {
        QObject owner;
        QStringList texts;
        for (const QAction *action : list().menuActions(row, &owner)) {
            texts.append(action ? action->text() : u"-"_s);
        }
        return texts;
    }

    // Triggers the first item with this text and returns at once, as the action may change the
    // rows behind the menu. QFAIL marks the test as failed but returns only from this helper, so
    // the calling test carries on.
    void trigger(int row, const QString &text) const
    {
        QObject owner;
        for (QAction *action : list().menuActions(row, &owner)) {
            if (action && action->text() == text) {
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable(u"No menu item "_s + text));
    }
};

// The buffer writes into png, so the encoded bytes are there to return once save() has run.
QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Allows less than 40 of difference in each channel, enough for scaling and blending. Pure red
// (220, 30, 30) is not near the mix (125, 30, 125), being 95 away in red.
bool near(QColor seen, QColor expected)
{
    return std::abs(seen.red() - expected.red()) < 40 && std::abs(seen.green() - expected.green()) < 40
        && std::abs(seen.blue() - expected.blue()) < 40;
}

// Lays the text out afresh and counts its lines. Each line needs its width before the next is
// created, as that decides where the next one starts; the wrap mode breaks inside a word too long
// for a line.
int lines(const QString &text, const QFont &font, double width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count;
}

} // namespace

class ClipboardPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offFaceEnablesAndPauses();
    void emptyHistoryHasNoPickerAndNoClear();
    void pickerOffersGroupsWithEntries();
    void groupsAreOneSegmentedPicker_data();
    void groupsAreOneSegmentedPicker();
    void emptiedGroupKeepsTheChoice();
    void menusFollowTheKind();
    void clickPutsTheEntryBack();
    void failureShowsUnderTheFooter();
    void listTakesOnlyItsRows();
    void titles_data();
    void titles();
    void shortensInTheMiddle_data();
    void shortensInTheMiddle();
    void rowsReadInTheOrderStored_data();
    void rowsReadInTheOrderStored();
    void aLongHistoryLaysOutOnlyWhatItShows();
    void dragCarriesTheEntry();
    void picturesAreDecodedOffThePaint_data();
    void picturesAreDecodedOffThePaint();
};

void ClipboardPanelTest::offFaceEnablesAndPauses()
{
    const OpenedClipboard opened(false);
    ClipboardPanel &panel = opened.section();
    QVERIFY(panel.isOffShown());
    QVERIFY(panel.enableButton()->isVisible());
    QVERIFY(!panel.pauseButton()->isVisible());
    const QList<QLabel *> labels = panel.findChildren<QLabel *>();
    // Matches on the start of the text, and only labels on screen count, since the hidden face's
    // labels are children of the panel as well.
    const auto shows = [&](const QString &start) {
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) {
            return label->isVisible() && label->text().startsWith(start);
        });
    };
    QVERIFY(shows(u"Keeps text, images, files, links and colours you copy, on this computer only."_s));
    QVERIFY(shows(u"Copies that applications mark as concealed"_s));

    // Recorded straight into the history while the clipboard is off; the entry is kept and shows
    // as soon as the panel is enabled.
    opened.record(Kind::text, u"kept"_s);
    QTest::mouseClick(panel.enableButton(), Qt::LeftButton);
    QVERIFY(opened.store->config().clipboardEnabled);
    QVERIFY(!panel.isOffShown());
    QCOMPARE(opened.rowTitles(), QStringList { u"kept"_s });

    QTest::mouseClick(panel.pauseButton(), Qt::LeftButton);
    QVERIFY(!opened.store->config().clipboardEnabled);
    QVERIFY(panel.isOffShown());
    // Pausing hides the list but deletes nothing, neither in the history nor in the model.
    QCOMPARE(opened.history().items().size(), 1);
    QCOMPARE(panel.model().entries().size(), 1);
}

void ClipboardPanelTest::emptyHistoryHasNoPickerAndNoClear()
{
    const OpenedClipboard opened;
    ClipboardPanel &panel = opened.section();
    QVERIFY(!panel.isOffShown());
    QVERIFY(panel.segments().isEmpty());
    QCOMPARE(panel.list()->rowCount(), 0);
    QVERIFY(panel.emptyNote()->isVisible());
    QCOMPARE(panel.emptyNote()->text(), u"Copy something to start your history."_s);
    QVERIFY(!panel.clearButton()->isVisible());
    QVERIFY(panel.pauseButton()->isVisible());
    QVERIFY(!panel.messageLabel()->isVisible());
    // The list's area is there, empty, in the column: the footer stands one spacing below it.
    ClipboardList *list = panel.list();
    QVERIFY(list->isVisible());
    // The footer is reached as the parent of the pause button, and it shares the column's
    // coordinates with the list.
    QWidget *footer = panel.pauseButton()->parentWidget();
    // QRect::bottom() is the last row inside, so 1 is added for the edge. An empty list at y 100
    // has bottom 99, which puts the footer at 112.
    QTRY_COMPARE(footer->y(), list->geometry().bottom() + 1 + 12);
    QCOMPARE(list->height(), 0);
    // The note takes the room beside "Pause" and stays on one line where it fits there.
    QLabel *note = panel.emptyNote();
    // Three checks together: the text needs one line at the label's width, the label has the
    // height it asks for at that width, and that height is one line of its font.
    QCOMPARE(lines(note->text(), note->font(), note->width()), 1);
    QCOMPARE(note->height(), note->heightForWidth(note->width()));
    QCOMPARE(note->height(), QFontMetrics(note->font()).height());

    // Copies show up while the panel is open.
    opened.record(Kind::link, u"https://example.com"_s);
    QCOMPARE(opened.rowTitles(), QStringList { u"https://example.com"_s });
    QVERIFY(!panel.emptyNote()->isVisible());
    QVERIFY(panel.clearButton()->isVisible());
    // One click empties the whole history, with no question asked first.
    QTest::mouseClick(panel.clearButton(), Qt::LeftButton);
    QVERIFY(opened.history().items().isEmpty());
    QCOMPARE(panel.list()->rowCount(), 0);
}

void ClipboardPanelTest::pickerOffersGroupsWithEntries()
{
    const OpenedClipboard opened;
    for (int index = 0; index < 3; ++index) {
        opened.record(Kind::text, u"text %1"_s.arg(index));
    }
    // Three texts give "Recent" and "Text" only; a group without entries gets no segment.
    QCOMPARE(opened.segmentTitles(), (QStringList { u"Recent"_s, u"Text"_s }));

    // Adds texts 3 to 24, which makes 25 with the first three, and the colour then makes 26
    // entries.
    for (int index = 3; index < 25; ++index) {
        opened.record(Kind::text, u"text %1"_s.arg(index));
    }
    opened.record(Kind::color, u"#FF8800"_s);
    ClipboardPanel &panel = opened.section();
    // Segments follow a fixed order of groups, not the order of recording or the number of
    // entries.
    QCOMPARE(opened.segmentTitles(), (QStringList { u"Recent"_s, u"Colours"_s, u"Text"_s }));
    // "Recent" stops at 20 of the 26 entries, whereas the text group below lists all 25 of its
    // own.
    QCOMPARE(panel.list()->rowCount(), 20);
    QCOMPARE(opened.rowTitles().first(), u"#FF8800"_s);
    QVERIFY(panel.segments().first()->isChecked());

    QTest::mouseClick(panel.segments().at(2), Qt::LeftButton);
    QCOMPARE(panel.model().group(), ClipboardGroup::text);
    QCOMPARE(panel.list()->rowCount(), 25);
    QCOMPARE(opened.rowTitles().first(), u"text 24"_s);
    // The segments are fetched again after the click, so the checks do not rely on the buttons
    // from before it.
    QVERIFY(panel.segments().at(2)->isChecked());
    QVERIFY(!panel.segments().first()->isChecked());
}

void ClipboardPanelTest::groupsAreOneSegmentedPicker_data()
{
    QTest::addColumn<bool>("everyGroup");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("two groups, light") << false << ColorScheme::light;
    QTest::newRow("two groups, dark") << false << ColorScheme::dark;
    QTest::newRow("seven groups, light") << true << ColorScheme::light;
    QTest::newRow("seven groups, dark") << true << ColorScheme::dark;
}

// The groups are one segmented picker: a segment each, side by side on one row within the panel,
// each with its symbol, and with its title where all the titles fit (its tooltip otherwise). The
// chosen segment stands out from the others by 3:1 or more.
void ClipboardPanelTest::groupsAreOneSegmentedPicker()
{
    QFETCH(bool, everyGroup);
    QFETCH(ColorScheme, scheme);
    // The palette belongs to the whole application and is set before the panel is built, so that
    // every part is drawn in the scheme under test.
    QApplication::setPalette(Theme::palette(scheme));
    const OpenedClipboard opened;
    if (everyGroup) {
        // Together with the text below, one entry of each kind; the favourite then adds a seventh
        // segment to the five kinds and "Recent".
        opened.history().record({ Kind::image, QString(), pngOf(QImage(8, 8, QImage::Format_RGB32)) });
        opened.record(Kind::file, u"/home/me/a.txt"_s);
        opened.record(Kind::link, u"example.com"_s);
        opened.record(Kind::color, u"#ff8800"_s);
    }
    opened.record(Kind::text, u"plain"_s);
    if (everyGroup) {
        // The newest entry is first, so the text just recorded becomes the favourite.
        opened.history().toggleFavourite(opened.history().items().first().id);
    }
    ClipboardPanel &panel = opened.section();
    QCOMPARE(opened.segmentTitles(),
             everyGroup ? (QStringList { u"Recent"_s, u"Favourites"_s, u"Images"_s, u"Colours"_s, u"Links"_s,
                                         u"Text"_s, u"Files"_s })
                        : (QStringList { u"Recent"_s, u"Text"_s }));
    QTRY_VERIFY(panel.segments().first()->isVisible());
    const QImage picture = opened.panel->grab().toImage();
    // Put back as soon as the picture is taken: a check failing below returns early and would
    // otherwise leave the dark palette to later tests. The colours are read from the picture, so
    // they are not affected.
    QApplication::setPalette(Theme::palette(ColorScheme::light));

    const int top = panel.segments().first()->geometry().top();
    for (QAbstractButton *button : panel.segments()) {
        auto *segment = qobject_cast<SegmentButton *>(button);
        QVERIFY(segment);
        // Equal tops mean a single row; a picker that wrapped would put some segments lower.
        QCOMPARE(segment->geometry().top(), top);
        QVERIFY(segment->geometry().right() < panel.width());
        QVERIFY(!segment->symbol().isEmpty());
        // Two titles fit the panel's width and seven do not, and the switch holds for all segments
        // at once, so titles and bare symbols are not mixed.
        QCOMPARE(segment->isTitleShown(), !everyGroup);
        QCOMPARE(segment->toolTip(), everyGroup ? segment->text() : QString());
        QCOMPARE(segment->accessibleName(), segment->text());
    }
    QVERIFY(panel.segments().first()->isChecked());
    // "Recent" is the chosen one here, and its fill is compared with that of each segment after
    // it.
    const QColor chosen = fillOf(picture, *opened.panel, *panel.segments().first());
    for (const QAbstractButton *other : panel.segments().mid(1)) {
        const QColor shown = fillOf(picture, *opened.panel, *other);
        QVERIFY2(contrastRatio(chosen, shown) >= 3,
                 qPrintable(u"%1 against %2"_s.arg(chosen.name(), shown.name())));
    }
}

void ClipboardPanelTest::emptiedGroupKeepsTheChoice()
{
    const OpenedClipboard opened;
    opened.record(Kind::text, u"words"_s);
    opened.record(Kind::color, u"#00A8FF"_s);
    ClipboardPanel &panel = opened.section();
    // Chosen through the model and not by a click, which the section must follow in the same way.
    panel.model().setGroup(ClipboardGroup::colors);
    QCOMPARE(opened.rowTitles(), QStringList { u"#00A8FF"_s });

    // Removes the group's last entry, so its segment goes while the group itself stays chosen. No
    // segment is checked then, as none stands for the chosen group.
    opened.trigger(0, u"Remove"_s);
    QCOMPARE(panel.list()->rowCount(), 0);
    QCOMPARE(panel.model().group(), ClipboardGroup::colors);
    QCOMPARE(opened.segmentTitles(), (QStringList { u"Recent"_s, u"Text"_s }));
    for (const QAbstractButton *segment : panel.segments()) {
        QVERIFY(!segment->isChecked());
    }
    // The text is still in the history, so there is something to clear although the list shows no
    // rows.
    QVERIFY(panel.clearButton()->isVisible());
}

void ClipboardPanelTest::menusFollowTheKind()
{
    const OpenedClipboard opened;
    // Recorded first, so the file is row 1 and the text row 0 in the menus below.
    opened.record(Kind::file, u"/home/me/Reports/March.pdf"_s);
    opened.record(Kind::text, u"plain"_s);
    QCOMPARE(opened.rowTitles(), (QStringList { u"plain"_s, u"March.pdf"_s }));
    QCOMPARE(opened.menuOf(1),
             (QStringList { u"Copy"_s, u"Add to Favourites"_s, u"Show in Folder"_s, u"-"_s, u"Remove"_s }));
    QCOMPARE(opened.menuOf(0), (QStringList { u"Copy"_s, u"Add to Favourites"_s, u"-"_s, u"Remove"_s }));
    // To a screen reader a row is a button whose actions are the menu's.
    QAccessibleInterface *file = QAccessible::queryAccessibleInterface(&opened.list())->child(1);
    QCOMPARE(file->role(), QAccessible::Button);
    // The press action comes first, then the menu's items in their order; the separator is left
    // out, as it cannot be performed.
    QCOMPARE(file->actionInterface()->actionNames(),
             (QStringList { QAccessibleActionInterface::pressAction(), u"Copy"_s, u"Add to Favourites"_s,
                            u"Show in Folder"_s, u"Remove"_s }));

    file->actionInterface()->doAction(u"Show in Folder"_s);
    // The opener only notes the request, so no file manager starts and the file need not exist.
    QCOMPARE(opened.opener.requests, QStringList { u"reveal /home/me/Reports/March.pdf"_s });

    // Favouriting leaves the row where it was but changes three things: the accessible
    // description, the menu item, which now offers the reverse, and the picker, which gains
    // "Favourites".
    opened.trigger(0, u"Add to Favourites"_s);
    QVERIFY(opened.history().items().first().favourite);
    QCOMPARE(QAccessible::queryAccessibleInterface(&opened.list())->child(0)->text(QAccessible::Description),
             u"Favourite"_s);
    QCOMPARE(opened.menuOf(0).at(1), u"Remove from Favourites"_s);
    QCOMPARE(opened.segmentTitles(), (QStringList { u"Recent"_s, u"Favourites"_s, u"Text"_s, u"Files"_s }));
}

void ClipboardPanelTest::clickPutsTheEntryBack()
{
    OpenedClipboard opened;
    opened.record(Kind::text, u"first line\nsecond line"_s);
    ClipboardList &list = opened.list();
    // A row has an empty rectangle until the list is laid out, and a click at its centre would
    // miss.
    QTRY_VERIFY(list.isVisible() && !list.rowRect(0).isEmpty());
    // The event goes to the viewport, which receives the mouse in a scroll area and whose
    // coordinates rowRect() uses.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(0).center());
    // The stored text goes back with its line break, although the row's title joins the lines.
    QCOMPARE(opened.pasteboard.text(), u"first line\nsecond line"_s);
    // So do Return and Space on the current row.
    opened.pasteboard.setText(u"else"_s);
    list.setFocus();
    // The keys act on the current row, so one is set; the pasteboard is overwritten before each
    // key, or a key that did nothing would pass on the earlier text.
    list.setCurrentIndex(list.model()->index(0, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(opened.pasteboard.text(), u"first line\nsecond line"_s);
    opened.pasteboard.setText(u"else"_s);
    QTest::keyClick(&list, Qt::Key_Space);
    QCOMPARE(opened.pasteboard.text(), u"first line\nsecond line"_s);
    // Putting back records nothing by itself; the next tick's capture does.
    QCOMPARE(opened.history().items().size(), 1);
}

void ClipboardPanelTest::failureShowsUnderTheFooter()
{
    const OpenedClipboard opened;
    opened.record(Kind::text, u"kept"_s);
    ClipboardPanel &panel = opened.section();
    // The index can no longer be replaced.
    const QString index = opened.history().indexPath();
    QVERIFY(QFile::remove(index));
    // A folder with the index's name cannot be replaced by a file, so the next save fails. That
    // the remove above succeeds shows the index had already been written by the record.
    QVERIFY(QDir().mkdir(index));

    // The history holds the removal until it can be written, and the panel shows what it holds.
    opened.trigger(0, u"Remove"_s);
    // The row goes although the save failed; the message is the only sign of it.
    QCOMPARE(opened.rowTitles(), QStringList());
    QVERIFY(panel.messageLabel()->isVisible());
    // A sentence, not the system's error text.
    QCOMPARE(*panel.model().message(), u"Your clipboard history couldn't be saved. Try again."_s);
    QCOMPARE(panel.messageLabel()->text(), *panel.model().message());
    // rmdir() takes only an empty folder, so this also shows that nothing was written inside it.
    QVERIFY(QDir().rmdir(index));
}

void ClipboardPanelTest::listTakesOnlyItsRows()
{
    // Short copies, measured first while the list had no width of its own yet: once laid out the
    // list is as tall as their cards and the footer stands the column's 12 points below the last.
    OpenedClipboard opened;
    opened.record(Kind::text, u"Hello world clip one"_s);
    opened.record(Kind::link, u"https://example.com/page"_s);
    opened.record(Kind::color, u"#FF8800"_s);
    // The first panel saw the entries arrive one by one; the new one finds all three at once,
    // before it has been laid out.
    opened.reopen();
    QApplication::processEvents();
    const ClipboardList &list = opened.list();
    QCOMPARE(list.model()->rowCount(), 3);
    const QRect last = list.visualRect(list.model()->index(2, 0));
    // visualRect() includes the spacing below a card, even the last one's, while the list's height
    // ends at the card. The spacing is therefore taken off, and 1 is added because bottom() lies
    // inside the rectangle.
    QCOMPARE(list.height(), last.bottom() + 1 - ClipboardPanel::rowSpacing);
    const QWidget *footer = shownControl(opened.section(), u"Pause"_s)->parentWidget();
    QCOMPARE(gapBetween(list, *footer, Qt::Vertical), 12);
}

void ClipboardPanelTest::titles_data()
{
    // The kind travels through the table as an int and is cast back in titles().
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("title");

    // A line break becomes one space, "\r\n" included, and the final break leaves a space at the
    // end.
    QTest::newRow("lines joined") << int(Kind::text) << u"one\ntwo\r\nthree\n"_s << u"one two three "_s;
    QTest::newRow("colour keeps its text") << int(Kind::color) << u"#FFF\n"_s << u"#FFF "_s;
    QTest::newRow("file name") << int(Kind::file) << u"/home/me/My Report.pdf"_s << u"My Report.pdf"_s;
    // The slash at the end is ignored, as the part after it would be an empty name.
    QTest::newRow("folder") << int(Kind::file) << u"/home/me/Projects/"_s << u"Projects"_s;
    QTest::newRow("picture") << int(Kind::image) << QString() << u"Image"_s;
}

void ClipboardPanelTest::titles()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, title);
    ClipboardEntry entry;
    entry.kind = Kind(kind);
    entry.value = value;
    QCOMPARE(ClipboardRow::title(entry), title);
}

void ClipboardPanelTest::shortensInTheMiddle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");

    QTest::newRow("short") << u"Hello there"_s << true;
    // 200 words with 199 spaces are 999 characters, with a place to break after each word.
    QTest::newRow("many words") << QStringList(200, u"word"_s).join(u' ') << false;
    // No spaces to break at, and the different ending shows that the tail is kept and not just the
    // start repeated.
    QTest::newRow("one long word") << QString(5000, u'x') + u"END"_s << false;
    QTest::newRow("megabyte") << QString(1'000'000, u'y') << false;
    // A family emoji is one character: never cut inside it.
    QTest::newRow("emoji")
        << QStringList(120, u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s).join(QString()) << false;
}

// Checks the result by its parts: what stands before the ellipsis must begin the text and what
// follows it must end the text. In the emoji row each family is 8 UTF-16 units, three surrogate
// pairs and two joiners, so a cut by plain index could easily land inside one.
void ClipboardPanelTest::shortensInTheMiddle()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    const QFont font
        = Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard);
    const double width = 240;
    const QString shown = ClipboardRow::shortened(text, font, width);
    // Measured with the same font, width and wrapping for each row, so the limit holds for words,
    // unbroken runs and emoji alike.
    QVERIFY(lines(shown, font, width) <= 2);
    if (whole) {
        QCOMPARE(shown, text);
        return;
    }
    // None of the sample texts contains an ellipsis, so the first one found is the cut. It must
    // have text on both sides.
    const qsizetype cut = shown.indexOf(u'\u2026');
    QVERIFY(cut > 0);
    QVERIFY(text.startsWith(shown.left(cut)));
    QVERIFY(text.endsWith(shown.mid(cut + 1)));
    QVERIFY(cut + 1 < shown.size());
    // The cut leaves whole characters: no lone half of a surrogate pair or joiner at its edges.
    QVERIFY(!shown.at(cut - 1).isHighSurrogate());
    QVERIFY(!shown.at(cut + 1).isLowSurrogate() && shown.at(cut + 1) != u'\u200D');
    // The two lines are filled, not left half empty.
    QVERIFY(lines(ClipboardRow::shortened(text + text, font, width), font, width) == 2);
}

// A copy whose characters are forced to run the other way reads as another name ("Invoice_\u202Egnp.exe"
// as "Invoice_exe.png"): the row draws it as stored, without the direction controls.
void ClipboardPanelTest::rowsReadInTheOrderStored_data()
{
    // Each row pairs a stored value with the same text stripped of its direction controls, which
    // is how it should look when drawn.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("plain");

    QTest::newRow("override in a text")
        << int(Kind::text) << u"Invoice_\u202Egnp.exe"_s << u"Invoice_gnp.exe"_s;
    QTest::newRow("override in a file's name")
        << int(Kind::file) << u"/home/me/Invoice_\u202Egnp.exe"_s << u"/home/me/Invoice_gnp.exe"_s;
    QTest::newRow("isolate") << int(Kind::text) << u"Report \u2067fdp.exe\u2069 final"_s
                             << u"Report fdp.exe final"_s;
    QTest::newRow("embedding in a link") << int(Kind::link) << u"https://example.com/\u202Bmoc.knab\u202C"_s
                                         << u"https://example.com/moc.knab"_s;
}

void ClipboardPanelTest::rowsReadInTheOrderStored()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, plain);
    const OpenedClipboard opened;
    // The value goes first and its plain form second, which puts the value in row 1 and the plain
    // one in row 0.
    opened.record(Kind(kind), value);
    opened.record(Kind(kind), plain);
    ClipboardList &list = opened.list();
    QTRY_COMPARE(list.rowCount(), 2);
    // The history keeps the controls; they are dropped for drawing only, so putting the entry back
    // gives what was copied.
    QCOMPARE(list.entry(1).value, value);

    // Painting covers the viewport alone, so the row has to be wholly in view before it is
    // recorded or grabbed.
    QTRY_VERIFY(list.viewport()->rect().contains(list.rowRect(1)));
    const QRect shown = list.rowRect(1);
    // Rendering into the recorder gives the strings handed to the painter. Those whose centre lies
    // in the row's rectangle belong to this row.
    PaintRecorder recorder(list.viewport()->size());
    list.viewport()->render(&recorder);
    QStringList texts;
    for (const PaintRecorder::Mark &mark : recorder.marks()) {
        if (mark.kind == PaintRecorder::Mark::Kind::text && shown.contains(mark.rect.center().toPoint())) {
            texts.append(mark.text);
        }
    }
    const QString drawn = texts.join(QString());
    QVERIFY(!drawn.isEmpty());
    QVERIFY2(std::none_of(drawn.cbegin(), drawn.cend(), DisplayText::isDirectionControl), qPrintable(drawn));
    // Both rows must match pixel for pixel, which also catches a reversal that the strings would
    // not show.
    QCOMPARE(list.viewport()->grab(shown).toImage(), list.viewport()->grab(list.rowRect(0)).toImage());
}

// 94 ordinary texts of 40 to 931 characters: the panel builds no widget for a row, and lays out
// only what the rows in view show of their titles (two lines), and of the others no more than it
// takes to tell one line from two.
void ClipboardPanelTest::aLongHistoryLaysOutOnlyWhatItShows()
{
    const QString words
        = u"the quarterly figures are in the shared folder, row seven, and the invoice follows "_s;
    QStringList texts;
    for (int index = 0; index < 94; ++index) {
        // Lengths run as 40, 429, 818, 315 and so on. 389 and 892 share no factor, so all 94
        // lengths differ and no two texts are equal. The repeated words are 996 characters, enough
        // for the longest.
        texts.append(words.repeated(12).left(40 + (index * 389) % 892));
    }
    // One short enough for a line of its own.
    texts.append(u"a short one"_s);
    OpenedClipboard opened;
    // No panel may be open while recording, as it would lay out rows for each new entry and share
    // in the work measured below.
    opened.panel.reset();
    for (const QString &text : std::as_const(texts)) {
        opened.record(Kind::text, text);
    }
    // The counter runs on across tests, so only the difference from here counts. The later reading
    // must come after the grab, which forces the painting.
    const qint64 before = LaidOutText::onMainThread();
    opened.reopen();
    ClipboardPanel &panel = opened.section();
    // "Recent" stops at 20 rows, so the text group is chosen to have all 95 in the list.
    panel.model().setGroup(ClipboardGroup::text);
    QVERIFY(QTest::qWaitForWindowExposed(opened.panel.get()));
    ClipboardList &list = opened.list();
    QCOMPARE(list.rowCount(), 95);
    QVERIFY(list.height() <= ClipboardPanel::listLimit);
    opened.panel->grab();
    const qint64 laidOut = LaidOutText::onMainThread() - before;
    qint64 whole = 0;
    for (const QString &text : std::as_const(texts)) {
        whole += text.size();
    }
    // Far less than the titles whole, once over.
    QVERIFY2(laidOut < whole / 3, qPrintable(u"%1 of %2"_s.arg(laidOut).arg(whole)));
    // A button for each row would give at least 95, so the limit fails if rows ever turn into
    // widgets.
    QVERIFY(panel.findChildren<QAbstractButton *>().size() < 20);

    // A title of one line makes a lower card than one of two: 12 points of padding around the
    // taller of the preview and the title's lines over the time.
    const QFontMetricsF title(
        Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    const QFontMetricsF time(
        Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard));
    // Rounds up to whole pixels. The preview's side is the least height between the paddings, so a
    // short title does not shrink the card below it. The parameter hides the function lines()
    // inside the lambda.
    const auto cardHeight = [&](int lines) {
        return int(std::ceil(
            2 * ClipboardRow::padding
            + std::max(ClipboardRow::previewSide, lines * title.lineSpacing() + time.lineSpacing())));
    };
    // Row 0 is "a short one", recorded last; row 1 is the text of index 93, which has 537
    // characters and needs both lines.
    QCOMPARE(list.rowRect(0).height(), cardHeight(1));
    QCOMPARE(list.rowRect(1).height(), cardHeight(2));
    // The rectangles cover the cards alone, so the space between two of them is the row spacing.
    QCOMPARE(list.rowRect(2).top() - list.rowRect(1).bottom() - 1, ClipboardPanel::rowSpacing);
    // Scrolled to its end, the list shows the oldest, shortened to two lines in its middle.
    list.scrollToBottom();
    const QRect last = list.rowRect(94);
    // At the end of the scroll the last card touches the viewport's edge, with no spacing left
    // below it.
    QCOMPARE(last.bottom(), list.viewport()->height() - 1);
    PaintRecorder recorder(list.viewport()->size());
    list.viewport()->render(&recorder);
    QStringList drawn;
    for (const PaintRecorder::Mark &mark : recorder.marks()) {
        if (mark.kind == PaintRecorder::Mark::Kind::text && last.contains(mark.rect.center().toPoint())) {
            drawn.append(mark.text);
        }
    }
    // The title is painted before the rest of the row's text, so the joined marks begin with the
    // start of the first text recorded.
    QVERIFY2(drawn.join(QString()).startsWith(texts.first().left(20)), qPrintable(drawn.join(u'|')));
}

void ClipboardPanelTest::dragCarriesTheEntry()
{
    const QTemporaryDir folder;
    // Works on a bare store in a temporary folder; drag contents need no panel or list.
    ClipboardStore store(folder.path());
    const QString existing = folder.filePath(u"notes.txt"_s);
    // Opening the temporary QFile creates the file, and its destructor closes it at the end of the
    // statement.
    QVERIFY(QFile(existing).open(QIODevice::WriteOnly));
    const ClipboardEntry text = *store.record({ Kind::text, u"hello"_s, std::nullopt });
    const ClipboardEntry file = *store.record({ Kind::file, existing, std::nullopt });
    // Recorded without being created: the history takes a path that does not exist, and only the
    // drag looks for the file.
    const ClipboardEntry gone = *store.record({ Kind::file, folder.filePath(u"gone.txt"_s), std::nullopt });
    // These bytes are no real picture, so getting them back shows that the drag passes the stored
    // data on without decoding it.
    const ClipboardEntry picture = *store.record({ Kind::image, QString(), "png bytes" });

    QCOMPARE(ClipboardRow::dragContents(text, store)->text(), u"hello"_s);
    QCOMPARE(ClipboardRow::dragContents(file, store)->urls(), QList<QUrl> { QUrl::fromLocalFile(existing) });
    // No formats at all, so the drag offers nothing to drop in place of a path to a missing file.
    QVERIFY(ClipboardRow::dragContents(gone, store)->formats().isEmpty());
    QCOMPARE(ClipboardRow::dragContents(picture, store)->data(u"image/png"_s), "png bytes");
    // A picture's data lives in a file of its own; once that is gone the entry remains but carries
    // nothing, like the missing file above.
    QVERIFY(QFile::remove(*store.imageURL(picture)));
    QVERIFY(ClipboardRow::dragContents(picture, store)->formats().isEmpty());
}

void ClipboardPanelTest::picturesAreDecodedOffThePaint_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QColor>("colour");
    // Nine million pixels of one colour: slow to decode, yet any point of the preview has the
    // colour expected.
    QImage large(3000, 3000, QImage::Format_RGB32);
    large.fill(QColor(20, 160, 60));
    QTest::newRow("3000 by 3000") << pngOf(large) << QColor(20, 160, 60);
    // One bit a pixel, red and blue: shown as their mix.
    QImage palette(400, 400, QImage::Format_Mono);
    palette.setColorTable({ qRgb(220, 30, 30), qRgb(30, 30, 220) });
    for (int y = 0; y < palette.height(); ++y) {
        for (int x = 0; x < palette.width(); ++x) {
            // Two by two blocks in a checkerboard: x 0 and y 0 give index 0, x 2 and y 0 give 1, x
            // 2 and y 2 give 0 again. Scaled down they average to (220 + 30) / 2 = 125 in red and
            // blue, with green staying at 30. Scaling that picked single pixels would show plain
            // red or blue.
            palette.setPixel(x, y, uint((x / 2 + y / 2) % 2));
        }
    }
    QTest::newRow("one-bit palette") << pngOf(palette) << QColor(125, 30, 125);
}

void ClipboardPanelTest::picturesAreDecodedOffThePaint()
{
    QFETCH(QByteArray, png);
    QFETCH(QColor, colour);
    const OpenedClipboard opened;
    opened.history().record({ Kind::image, QString(), png });
    ClipboardList &list = opened.list();
    QTRY_COMPARE(list.rowCount(), 1);
    QTRY_VERIFY(list.viewport()->rect().contains(list.rowRect(0)));
    const QRect row = list.rowRect(0);
    // The middle of the preview, measured from the row's own corner because the grab below covers
    // just the row. Points and pixels agree at a device pixel ratio of 1.
    const QPoint preview(int(ClipboardRow::padding + ClipboardRow::previewSide / 2), row.height() / 2);
    const auto drawn = [&] { return list.viewport()->grab(row).toImage().pixelColor(preview); };

    // The first paint never waits for the picture: the symbol shows until it has been decoded.
    QVERIFY(!near(drawn(), colour));
    // Each try grabs the row again, which paints it anew, so the picture is seen once the decoding
    // has finished.
    QTRY_VERIFY2(near(drawn(), colour), qPrintable(drawn().name()));
}

QTEST_MAIN(ClipboardPanelTest)
#include "ClipboardPanelTest.moc"
