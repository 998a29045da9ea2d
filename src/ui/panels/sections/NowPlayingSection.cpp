/*
 * Draws what the media service reports and turns clicks, keys and slider moves into calls on it.
 * The constructor builds the rows, connects the signals and ends in select, which runs evaluate
 * for the first time. From then on evaluate refills the rows: on the service's changed signal, on
 * a new pick in the picker and when the panel is shown. The transport buttons do not touch the
 * rows themselves; they call the service, and its changed signal brings the result back.
 * m_following and m_seeking keep evaluate's own slider moves and a drag under way apart from
 * finished seeks.
 */
#include "ui/panels/sections/NowPlayingSection.h"

#include "model/common/DisplayText.h"
#include "model/time/TimeMath.h"
#include "services/media/MediaService.h"
#include "store/AppStore.h"
#include "ui/media/BrowserVideoControls.h"
#include "ui/media/MediaArtwork.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/SymbolCatalog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int artworkSide = 138;
// The transport symbols in the desktop's title 2 style.
const double transportSize = Theme::pointSize(Theme::NamedStyle::title2);

// The cover of the service's reading, drawn at a fixed size.
class ArtworkView : public QWidget
{
public:
    ArtworkView(MediaService &media, QWidget *parent)
        : QWidget(parent)
        , m_media(media)
    {
        setFixedSize(artworkSide, artworkSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The snapshot is read at each paint and nothing of it is kept here, so evaluate has to
        // call update for a new cover to show.
        MediaArtwork::paint(painter, QRectF(rect()), m_media.snapshot(), SectionKit::scheme(*this));
    }

private:
    MediaService &m_media;
};

// The text on at most `lines` lines of the width, what does not fit cut off the last one with an
// ellipsis.
QString fitted(const QString &text, const QFont &font, double width, int lines)
{
    // Each line break is swapped for one space, so the text keeps its length and the offsets of
    // the layout's lines index `flat` directly.
    QString flat = text;
    flat.replace(u'\n', u' ').replace(u'\r', u' ');
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList kept;
    for (int line = 0; line < lines; ++line) {
        QTextLine next = layout.createLine();
        // The text ran out before the lines did: a short title gives one line and no trailing
        // break.
        if (!next.isValid()) {
            break;
        }
        next.setLineWidth(width);
        // The last allowed line takes all the text from its start, not just what the layout put on
        // it, so that elidedText sees the overflow and adds the ellipsis. With two lines, a text
        // that wraps at offset 20 gives characters 0 to 19, trimmed, then everything from 20 on,
        // cut to the width.
        kept.append(line == lines - 1
                        ? QFontMetricsF(font).elidedText(flat.mid(next.textStart()), Qt::ElideRight, width)
                        : flat.mid(next.textStart(), next.textLength()).trimmed());
    }
    layout.endLayout();
    return kept.join(u'\n');
}

ToneLabel *wrappingCaption(const ThemeColor &color, QWidget *parent)
{
    auto *label = new ToneLabel(QString(), color, parent);
    label->setFont(Theme::font(Theme::NamedStyle::caption));
    label->setWordWrap(true);
    return label;
}

} // namespace

// A transport button: one symbol without chrome, as large as the symbol's glyph, muted while the
// row is disabled.
class TransportButton : public QAbstractButton
{
public:
    TransportButton(const QString &symbol, const QString &help, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        setToolTip(help);
        setAccessibleName(help);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    const QString &symbol() const { return m_symbol; }
    // evaluate calls this at every change of the service, so the same symbol again costs nothing.
    // A new one may have ink of another size, on which sizeHint depends, hence the new layout as
    // well as the repaint.
    void setSymbol(const QString &symbol)
    {
        if (symbol != m_symbol) {
            m_symbol = symbol;
            updateGeometry();
            update();
        }
    }

    QSize sizeHint() const override
    {
        const QRectF glyph = ink();
        // Rounded up, so that a fraction of a pixel does not cut the glyph's edge: ink 13.2 wide
        // asks for 14.
        return { int(std::ceil(glyph.width())), int(std::ceil(glyph.height())) };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Disabled in the muted ink rather than faded, so that it still reads.
        QColor color
            = (isEnabled() ? ThemeColor::primary() : ThemeColor::muted()).resolve(SectionKit::scheme(*this));
        // The only sign of a press, as the button has no frame to sink: an opaque colour drops to
        // 0.6 of its alpha while held.
        if (isEnabled() && isDown()) {
            color.setAlphaF(color.alphaF() * 0.6);
        }
        const double side = SymbolCatalog::side(transportSize);
        // The glyph's box placed so that its ink sits in the middle of the button.
        const QPointF corner = QRectF(rect()).center() - ink().center();
        SymbolCatalog::shared().draw(painter, QRectF(corner, QSizeF(side, side)), m_symbol, color);
    }

private:
    // Where the glyph's ink lies in the box of the title 2 size.
    QRectF ink() const
    {
        return SymbolCatalog::shared().inkRect(m_symbol, SymbolCatalog::side(transportSize));
    }

    QString m_symbol;
};

// m_video is settled here from the widget's kind and decides which rows exist: the video widget
// gets m_videoControls and m_scroll, the others m_artwork. Code that uses one of these has to
// allow for its being null.
NowPlayingSection::NowPlayingSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_media(panel.store().media())
    , m_video(panel.widget().kind == "nowPlayingYouTubeVideo"_L1)
{
    // The video widget's column scrolls inside a bounded view; the rows below are added to the
    // column's layout, which makes them its children.
    QWidget *column = m_video ? new QWidget : this;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(Theme::defaultSpacing);
    pickerRow->addWidget(mutedLabel(u"Player"_s, this));
    m_picker = new QComboBox(this);
    // Each item carries the source's string form as its data; select finds the row by it and the
    // picker's handler turns it back into a source. The list is filled before that handler is
    // connected, so the first item added does not count as a pick.
    for (const MediaSource source : offeredMediaSources()) {
        if (!m_video || MediaSources::isBrowser(source)) {
            m_picker->addItem(MediaSources::title(source), toString(source));
        }
    }
    pickerRow->addWidget(m_picker, 1);
    layout->addLayout(pickerRow);

    auto *connection = new QHBoxLayout;
    connection->setSpacing(Theme::defaultSpacing);
    m_connect = new QPushButton(u"Connect"_s, this);
    m_disconnect = new QPushButton(u"Disconnect"_s, this);
    m_busy = new Spinner(Spinner::Size::small, this);
    connection->addWidget(m_connect);
    connection->addWidget(m_disconnect);
    connection->addStretch(1);
    connection->addWidget(m_busy);
    layout->addLayout(connection);

    if (m_video) {
        m_videoControls = new BrowserVideoControls(m_media, m_media.video(), this);
        layout->addWidget(m_videoControls);
    } else {
        m_artwork = new ArtworkView(m_media, this);
        layout->addWidget(m_artwork, 0, Qt::AlignHCenter);
    }

    m_title = textLabel(QString(), Theme::NamedStyle::title3, Theme::TextWeight::bold, this);
    m_title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);
    m_artist = new ToneLabel(QString(), ThemeColor::muted(), this);
    m_artist->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_artist);

    // The slider and its times share one parent, so that evaluate hides the whole block at once
    // when there is no timeline.
    m_seekBlock = new QWidget(this);
    auto *seek = new QVBoxLayout(m_seekBlock);
    seek->setContentsMargins(0, 0, 0, 0);
    seek->setSpacing(Theme::defaultSpacing);
    m_slider = new QSlider(Qt::Horizontal, m_seekBlock);
    m_slider->setAccessibleName(u"Playback position"_s);
    seek->addWidget(m_slider);
    auto *times = new QHBoxLayout;
    times->setSpacing(Theme::defaultSpacing);
    // The caption style, its digits of one width.
    const QFont timeFont = Theme::font(Theme::NamedStyle::caption);
    m_position = new TabularLabel(QString(), timeFont, m_seekBlock);
    m_position->setTone(ThemeColor::muted());
    m_duration = new TabularLabel(QString(), timeFont, m_seekBlock);
    m_duration->setTone(ThemeColor::muted());
    times->addWidget(m_position);
    times->addStretch(1);
    times->addWidget(m_duration);
    seek->addLayout(times);
    layout->addWidget(m_seekBlock);

    // One parent for the three buttons: disabling it disables them all, and each then paints
    // itself muted.
    m_transport = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_transport);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(32);
    m_previous = new TransportButton(u"backward.end.fill"_s, u"Previous track"_s, m_transport);
    m_play = new TransportButton(u"play.fill"_s, u"Play or pause"_s, m_transport);
    m_play->setToolTip(u"Play or pause"_s);
    m_next = new TransportButton(u"forward.end.fill"_s, u"Next track"_s, m_transport);
    buttons->addStretch(1);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_play);
    buttons->addWidget(m_next);
    buttons->addStretch(1);
    layout->addWidget(m_transport);

    m_error = wrappingCaption(ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_error);
    m_help = wrappingCaption(ThemeColor::muted(), this);
    layout->addWidget(m_help);
    if (m_video) {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        m_scroll = new BoundedScroll(column, videoScrollLimit, this);
        outer->addWidget(m_scroll);
    }

    // A pick changes only m_selected and, through evaluate, the connect button's label and the
    // help. The service goes on following its old source until the connect button is clicked.
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this] {
        if (const std::optional<MediaSource> source
            = mediaSourceFromString(m_picker->currentData().toString())) {
            m_selected = *source;
            evaluate();
        }
    });
    connect(m_connect, &QPushButton::clicked, this, &NowPlayingSection::connectOrRefresh);
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_media.disconnectSource(true); });
    connect(m_previous, &QAbstractButton::clicked, this,
            [this] { m_media.control(MediaAction::previous()); });
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_media.control(MediaAction::toggle()); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_media.control(MediaAction::next()); });
    // valueChanged comes for moves made by evaluate as well as by the user; sliderChanged tells
    // them apart.
    connect(m_slider, &QSlider::valueChanged, this, &NowPlayingSection::sliderChanged);
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        // One drag sends one seek, to where it ended.
        if (const std::optional<double> target = std::exchange(m_seeking, std::nullopt)) {
            seekTo(*target);
        }
    });
    connect(&m_media, &MediaService::changed, this, &NowPlayingSection::evaluate);

    // Last, because evaluate writes to nearly all the widgets made above.
    select(shownSource());
}

MediaSource NowPlayingSection::shownSource() const
{
    // The video widget offers the browsers alone; it starts at Chrome, the browser most
    // desktops have.
    const MediaSource followed = MediaSources::here(m_media.source());
    return m_video && !MediaSources::isBrowser(followed) ? MediaSource::chrome : followed;
}

QString NowPlayingSection::help(MediaSource source)
{
    // Browsers are tested first and the system source second; what remains is taken to be a single
    // player.
    if (MediaSources::isBrowser(source)) {
        return u"Reads and controls the YouTube tab that plays in the browser, through the media controls "
               u"the browser offers the desktop."_s;
    }
    if (source == MediaSource::system) {
        return u"Live metadata from the players on this computer. Availability depends on the current "
               u"player."_s;
    }
    return u"Uses the media controls the player offers the desktop; the player has to run on this "
           u"computer."_s;
}

QAbstractButton *NowPlayingSection::previousButton() const
{
    return m_previous;
}

QAbstractButton *NowPlayingSection::playButton() const
{
    return m_play;
}

QAbstractButton *NowPlayingSection::nextButton() const
{
    return m_next;
}

void NowPlayingSection::select(MediaSource source)
{
    // findData gives -1 for a source the picker does not list. The picker's row then stays as it
    // was, while m_selected, the button and the help take the new source.
    const int index = m_picker->findData(toString(source));
    m_selected = source;
    if (index >= 0) {
        // Without the blocker the picker's handler would run evaluate too, before the call below
        // does.
        const QSignalBlocker quiet(m_picker);
        m_picker->setCurrentIndex(index);
    }
    evaluate();
}

void NowPlayingSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A source picked but never connected to is dropped here in favour of the followed one.
    select(shownSource());
}

void NowPlayingSection::connectOrRefresh()
{
    // The same test picks the button's label in evaluate; change both together, or "Refresh" would
    // connect.
    if (m_media.isConnected() && m_media.source() == m_selected) {
        m_media.refresh();
        return;
    }
    m_media.connectTo(m_selected);
}

void NowPlayingSection::sliderChanged(int value)
{
    // evaluate is moving the slider. Taking that for a seek would send the service back to its own
    // position at every update.
    if (m_following) {
        return;
    }
    // The slider counts milliseconds: a value of 83500 is 83.5 seconds.
    const double seconds = value / 1000.0;
    if (m_slider->isSliderDown()) {
        // While dragging only the position text follows; the seek waits for the release.
        m_seeking = seconds;
        m_position->setText(TimeMath::display(seconds));
        return;
    }
    // A click on the track or a key moves once: that is a seek of its own.
    seekTo(seconds);
}

void NowPlayingSection::seekTo(double seconds)
{
    m_media.control(MediaAction::seek(seconds));
}

// Reads everything afresh from the service, so it can be called at any time and in any number once
// the constructor has made the widgets.
void NowPlayingSection::evaluate()
{
    const PlaybackSnapshot &snapshot = m_media.snapshot();
    const bool connected = m_media.isConnected();
    const bool loading = m_media.isLoading();
    // Taken from the panel's constants and not from the labels, whose own width is not settled
    // before the first layout.
    const double width = WidgetPanel::panelWidth - 2 * WidgetPanel::margin;

    m_connect->setText(connected && m_media.source() == m_selected ? u"Refresh"_s : u"Connect"_s);
    m_connect->setEnabled(!loading);
    m_disconnect->setVisible(connected);
    m_busy->setBusy(loading);
    if (m_artwork) {
        m_artwork->update();
    }

    m_title->setText(fitted(DisplayText::clipped(snapshot.title), m_title->font(), width, 2));
    m_artist->setText(QFontMetricsF(m_artist->font())
                          .elidedText(DisplayText::clipped(snapshot.artist), Qt::ElideRight, width));

    // A stream without a known length may report zero, infinity or not a number; each hides the
    // seek block and leaves the slider untouched.
    const bool timeline = std::isfinite(snapshot.duration) && snapshot.duration > 0;
    m_seekBlock->setVisible(timeline);
    if (timeline) {
        // During a drag the text stays at the drag's target, or each update of the service would
        // flip it back to the playing position.
        const double position = m_seeking.value_or(snapshot.position(m_panel.now()));
        // Milliseconds, held below the largest int (2147483647) before the conversion, which would
        // otherwise be undefined. A track of 215.5 seconds gives 215500; one of 3000000 seconds
        // would give 3.0e9 and is held to 2.0e9.
        const int length = int(std::min(snapshot.duration * 1000, 2.0e9));
        // Set before setRange, since a shorter range can pull the value down and emit valueChanged
        // by itself.
        m_following = true;
        m_slider->setRange(0, length);
        // A handle the user holds is not moved from under the pointer; only the range follows the
        // service.
        if (!m_slider->isSliderDown()) {
            m_slider->setValue(int(std::clamp(position * 1000, 0.0, double(length))));
        }
        m_following = false;
        m_slider->setEnabled(m_media.canSeek());
        m_position->setText(TimeMath::display(position));
        m_duration->setText(TimeMath::display(snapshot.duration));
    }

    // An error disables the transport even while connected; the connect button depends on loading
    // alone, so Refresh stays within reach.
    m_transport->setEnabled(connected && !loading && m_media.error().isEmpty());
    const bool playing = snapshot.playing;
    m_play->setSymbol(playing ? u"pause.fill"_s : u"play.fill"_s);
    // A screen reader hears what a click will do now, while the tooltip keeps naming both actions.
    m_play->setAccessibleName(playing ? u"Pause"_s : u"Play"_s);

    m_error->setText(DisplayText::clipped(m_media.error()));
    m_error->setVisible(!m_media.error().isEmpty());
    m_help->setText(help(m_selected));
}
