/*
 * Shows the controller's state on one of two pages: a message when there is no sound server, else
 * the app rows with their buttons and error line. The controller's signals drive it: a change of
 * processes or routes rebuilds the rows, while a volume change updates just the one row. Showing
 * the panel starts a watch on the controller and refreshes the list; hiding or deleting the panel
 * ends that watch.
 */
#include "ui/audio/ApplicationAudioPanel.h"

#include "model/common/DisplayText.h"
#include "services/audio/ApplicationAudio.h"
#include "store/AppStore.h"
#include "ui/audio/AppVolumeRow.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ApplicationAudioPanel::ApplicationAudioPanel(WidgetPanel &panel, QWidget *parent)
    // An offscreen render or preview starts nothing, the sound server's connection included; it
    // draws the panel as it is with its server and no app playing.
    : ApplicationAudioPanel(
        panel.store().environment().diagnostic
            ? ApplicationAudio::idle()
            : ApplicationAudio::shared(panel.store().environment().paths.configurationFolder()),
        &panel.store(), parent)
{
}

// The controller is held by reference and is still called in the destructor, so it must outlive
// the panel. The store may be null; refreshing then passes no running apps.
ApplicationAudioPanel::ApplicationAudioPanel(ApplicationAudio &audio, AppStore *store, QWidget *parent)
    : QWidget(parent)
    , m_audio(audio)
    , m_store(store)
{
    m_pages = new QStackedLayout(this);

    m_gate = new QLabel(ApplicationAudio::serverMissingMessage(), this);
    m_gate->setTextFormat(Qt::PlainText);
    m_gate->setWordWrap(true);
    m_gate->setForegroundRole(QPalette::PlaceholderText);
    m_gate->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_gate->setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    m_pages->addWidget(m_gate);

    m_controls = new QWidget(this);
    auto *column = new QVBoxLayout(m_controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(captionLabel(
        u"Control up to eight playing apps independently. Audio stays on this computer and is never saved."_s,
        m_controls));
    m_empty = new QLabel(u"No apps are playing audio. Start playback, then refresh."_s, m_controls);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setFont(Theme::font(Theme::NamedStyle::caption));
    column->addWidget(m_empty);

    auto *content = new QWidget;
    m_rows = new QVBoxLayout(content);
    // The gap below the last row too, so the rows fill exactly the height the list gives them.
    m_rows->setContentsMargins(0, 0, 0, 12);
    // This gap is part of the spans in AppVolumeRow: 42 + 12 = 54 and 78 + 12 = 90. Change one and
    // the other must follow, or the list's height no longer fits its rows.
    m_rows->setSpacing(12);
    m_rows->setAlignment(Qt::AlignTop);
    m_list = new QScrollArea(m_controls);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWidget(content);
    m_list->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    column->addWidget(m_list);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::defaultSpacing);
    m_refresh = new QPushButton(u"Refresh Apps"_s, m_controls);
    m_restore = new QPushButton(u"Restore All Playback"_s, m_controls);
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    buttons->addWidget(m_restore);
    column->addLayout(buttons);

    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), m_controls);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    column->addStretch(1);
    m_pages->addWidget(m_controls);

    connect(m_refresh, &QPushButton::clicked, this, &ApplicationAudioPanel::refresh);
    connect(m_restore, &QPushButton::clicked, this, [this] { m_audio.stop(); });
    connect(&m_audio, &ApplicationAudio::processesChanged, this, &ApplicationAudioPanel::rebuild);
    // A route change alters which rows have a second line, and a row settles that only when it is
    // built, so all are built again.
    connect(&m_audio, &ApplicationAudio::routesChanged, this, &ApplicationAudioPanel::rebuild);
    connect(&m_audio, &ApplicationAudio::volumeChanged, this, [this](quint32 id) {
        // An id without a row gives null here and is passed over. Updating in place keeps the
        // slider alive while the user drags it.
        if (AppVolumeRow *row = m_byId.value(id)) {
            row->updateVolume();
        }
    });
    connect(&m_audio, &ApplicationAudio::errorChanged, this, &ApplicationAudioPanel::showError);
    connect(&m_audio, &ApplicationAudio::serverChanged, this, &ApplicationAudioPanel::showServer);
    // The signals report only later changes, so the state the controller already has is read once
    // here.
    rebuild();
    showError();
    showServer();
}

ApplicationAudioPanel::~ApplicationAudioPanel()
{
    // A panel deleted while shown hears no hide.
    stopWatching();
}

void ApplicationAudioPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag pairs each watch() with one unwatch(): a second show event without a hide between
    // them does not watch twice.
    if (!m_watching) {
        m_watching = true;
        m_audio.watch();
    }
    refresh();
}

void ApplicationAudioPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopWatching();
}

// Does nothing when no watch is held, so a hide followed by the destructor releases it once.
void ApplicationAudioPanel::stopWatching()
{
    if (m_watching) {
        m_watching = false;
        m_audio.unwatch();
    }
}

void ApplicationAudioPanel::refresh()
{
    m_audio.refresh(m_store ? m_store->runningApps() : QList<RunningApp> {});
    // The server's state is read again here, so the page is right after a refresh even if no
    // signal came.
    showServer();
}

// Two plain rows and one controlled row need 54 + 54 + 90 = 198. Six plain rows would need 324, so
// the list stops at 280 and scrolls.
int ApplicationAudioPanel::listHeight() const
{
    int height = 0;
    for (const AudioProcessEntry &process : m_audio.processes()) {
        height += m_audio.volumes().contains(process.id) ? AppVolumeRow::controlledSpan : AppVolumeRow::plainSpan;
    }
    return std::min(height, listLimit);
}

QList<AppVolumeRow *> ApplicationAudioPanel::rows() const
{
    QList<AppVolumeRow *> rows;
    for (int index = 0; index < m_rows->count(); ++index) {
        // Layout items that hold no row give null and are skipped.
        if (auto *row = qobject_cast<AppVolumeRow *>(m_rows->itemAt(index)->widget())) {
            rows.append(row);
        }
    }
    return rows;
}

void ApplicationAudioPanel::rebuild()
{
    SectionKit::clearRows(*m_rows);
    // The map holds bare pointers to the rows, so it is emptied along with them; a later volume
    // change must not reach a row that has been cleared.
    m_byId.clear();
    for (const AudioProcessEntry &process : m_audio.processes()) {
        auto *row = new AppVolumeRow(m_audio, process, m_list->widget());
        m_rows->addWidget(row);
        m_byId.insert(process.id, row);
    }
    m_empty->setVisible(m_audio.processes().isEmpty());
    // Set after the rows are made and from the same controller lists, so the height matches what
    // was just built.
    m_list->setFixedHeight(listHeight());
    m_list->setVisible(!m_audio.processes().isEmpty());
}

void ApplicationAudioPanel::showServer()
{
    m_gate->setText(m_audio.unavailableMessage());
    m_pages->setCurrentWidget(m_audio.hasServer() ? m_controls : static_cast<QWidget *>(m_gate));
}

void ApplicationAudioPanel::showError()
{
    m_error->setText(DisplayText::clipped(m_audio.error()));
    // Hidden when there is no error, so the empty label takes no space in the column.
    m_error->setVisible(!m_audio.error().isEmpty());
}
