/*
 * Lists the voice memos of one folder and plays them one at a time. reload() has the folder read
 * through PanelWork, and the finished signal of its watcher passes the result to showItems(),
 * which rebuilds the rows and ends in showPlayback(). A row does no playing itself: its signals go
 * up to the view, which toggles the one VoicePlayback, and that object's changed signal comes back
 * through showPlayback() to set the rows' buttons and the error line. Showing the view or a change
 * of the recording flag starts a new reading.
 */
#include "ui/panels/sections/VoiceLibraryView.h"

#include "model/common/DisplayText.h"
#include "platform/media/VoicePlayback.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QSet<QString> memoExtensions { u"m4a"_s, u"wav"_s, u"caf"_s };

// A memo's name on its one line: a long one ends in "…" and leaves the row's buttons their room.
class OneLineLabel : public QLabel
{
public:
    OneLineLabel(QString text, QWidget *parent)
        : QLabel(parent)
        , m_full(std::move(text))
    {
        // Plain text, since a QLabel would otherwise guess at the format: a file named "<b>a</b>"
        // would show as a bold "a".
        setTextFormat(Qt::PlainText);
        // The layout disregards the text's own width, so a long name cannot widen the row, and
        // setting a shorter text in resizeEvent() does not change the width it was shortened for.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(m_full);
    }

    const QString &fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Shortened from m_full and not from text(), so a label that grows again gets back the
        // letters it dropped while narrow.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

} // namespace

VoiceMemoRow::VoiceMemoRow(const LocalLibraryItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(Theme::defaultSpacing);
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
    m_play = new SymbolButton(u"play.fill"_s, ThemeColor::electric(), side, this);
    layout->addWidget(m_play);

    auto *text = new QVBoxLayout;
    text->setSpacing(Theme::defaultSpacing);
    // The name without its folder and last extension: "/memos/talk.2.m4a" gives "talk.2".
    m_title
        = new OneLineLabel(DisplayText::clipped(QFileInfo(item.url.toLocalFile()).completeBaseName()), this);
    text->addWidget(m_title);
    const QString date = item.modified.isValid() ? SectionKit::abbreviatedDateTime(item.modified) : QString();
    m_date = mutedLabel(date, this);
    m_date->setFont(Theme::font(Theme::NamedStyle::caption2));
    text->addWidget(m_date);
    // The stretch gives the texts the spare width, which holds the reveal button at the far end.
    layout->addLayout(text, 1);

    m_reveal = new SymbolButton(u"arrow.up.forward.square"_s, ThemeColor::primary(), side, this);
    m_reveal->setToolTip(u"Show in Folder"_s);
    m_reveal->setAccessibleName(u"Show in Folder"_s);
    layout->addWidget(m_reveal);

    // Gives the play button its first tooltip and accessible name, which are set nowhere else.
    setPlaying(false);
    connect(m_play, &QAbstractButton::clicked, this, [this] { Q_EMIT toggled(m_item); });
    connect(m_reveal, &QAbstractButton::clicked, this, [this] { Q_EMIT revealed(m_item); });
}

QAbstractButton *VoiceMemoRow::playButton() const
{
    // Defined here and not in the header, which only declares SymbolButton ahead: turning the
    // pointer into its base type needs the full class.
    return m_play;
}

QAbstractButton *VoiceMemoRow::revealButton() const
{
    return m_reveal;
}

QString VoiceMemoRow::title() const
{
    // The cast holds because the constructor makes m_title a OneLineLabel. QLabel::text() would
    // give the shortened name.
    return static_cast<const OneLineLabel *>(m_title)->fullText();
}

void VoiceMemoRow::setPlaying(bool playing)
{
    m_playing = playing;
    m_play->setSymbol(playing ? u"stop.fill"_s : u"play.fill"_s, ThemeColor::electric());
    const QString tip = playing ? u"Stop playback"_s : u"Play voice memo"_s;
    m_play->setToolTip(tip);
    m_play->setAccessibleName(tip);
}

VoiceLibraryView::VoiceLibraryView(QString directory, bool recording, QWidget *parent)
    : QWidget(parent)
    , m_directory(std::move(directory))
    , m_recording(recording)
    , m_playback(new VoicePlayback(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *header = mutedLabel(u"VOICE MEMOS"_s, this);
    header->setFont(Theme::font(Theme::NamedStyle::caption, Theme::TextWeight::bold));
    layout->addWidget(header);
    m_empty = mutedLabel(u"Your recordings will appear here."_s, this);
    m_empty->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(m_empty);

    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    // The rows stand as a stack without a figure of its own would.
    m_list->setSpacing(Theme::defaultSpacing);
    m_scroll = new BoundedScroll(content, listLimit, this);
    layout->addWidget(m_scroll);

    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    connect(m_playback, &VoicePlayback::changed, this, &VoiceLibraryView::showPlayback);
    // Puts the view in its empty state until a reading arrives. It must come after m_error is
    // made, since showItems() ends in showPlayback(), which writes to that label.
    showItems({});
    showPlayback();
}

VoiceLibraryView::~VoiceLibraryView() = default;

QLabel *VoiceLibraryView::errorLabel() const
{
    return m_error;
}

void VoiceLibraryView::setRecording(bool recording)
{
    // The same flag again starts no reading, so the caller may pass it on as often as it likes.
    if (m_recording == recording) {
        return;
    }
    m_recording = recording;
    reload();
}

void VoiceLibraryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

void VoiceLibraryView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_playback->stop();
}

void VoiceLibraryView::reload()
{
    // A reading still under way is let go: once its watcher is disconnected, its result cannot
    // arrive late and replace the newer listing.
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
    }
    m_watcher = new QFutureWatcher<QList<LocalLibraryItem>>(this);
    auto *watcher = m_watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // deleteLater() waits for the event loop, so result() can still be read below. Clearing
        // m_watcher keeps the next reload() from touching a watcher that is about to be deleted.
        watcher->deleteLater();
        m_watcher = nullptr;
        showItems(watcher->result());
        Q_EMIT listed();
    });
    // Set after the connection, so that a reading that ends at once is not missed. The task holds
    // its own copy of the folder and uses nothing of the view, which may be gone before the task
    // ends.
    watcher->setFuture(
        PanelWork::run([folder = m_directory] { return LocalLibrary::list(folder, memoExtensions); }));
}

void VoiceLibraryView::showItems(const QList<LocalLibraryItem> &items)
{
    m_items = items;
    for (VoiceMemoRow *row : std::as_const(m_rows)) {
        // Taken out of the layout at once, as the deletion comes later and an old row would
        // otherwise count in the height worked out below.
        m_list->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    // The widget the layout was installed on, which becomes the parent of the new rows.
    QWidget *content = m_list->parentWidget();
    for (const LocalLibraryItem &item : items) {
        auto *row = new VoiceMemoRow(item, content);
        connect(row, &VoiceMemoRow::toggled, this,
                [this](const LocalLibraryItem &memo) { m_playback->toggle(memo.id()); });
        connect(row, &VoiceMemoRow::revealed, this,
                [this](const LocalLibraryItem &memo) { Q_EMIT revealRequested(memo.id()); });
        m_list->addWidget(row);
        row->show();
        m_rows.append(row);
    }
    m_empty->setVisible(items.isEmpty());
    content->adjustSize();
    // As tall as the list, up to the limit; then it scrolls. The new rows are shown at once so
    // that they count.
    m_scroll->setFixedHeight(std::min(content->sizeHint().height(), listLimit));
    // No memos take no room and no spacing.
    m_scroll->setVisible(!m_rows.isEmpty());
    // New rows start out as stopped, so a memo that plays on through a new listing gets its stop
    // button back here.
    showPlayback();
}

void VoiceLibraryView::showPlayback()
{
    for (VoiceMemoRow *row : std::as_const(m_rows)) {
        // Sets the rows that do not match as well, so starting a second memo turns the first one's
        // button back to play.
        row->setPlaying(m_playback->playing() == row->item().id());
    }
    m_error->setText(DisplayText::clipped(m_playback->error()));
    m_error->setVisible(!m_playback->error().isEmpty());
}
