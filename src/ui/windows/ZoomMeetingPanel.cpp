/*
 * Shows a Zoom meeting's state and drives its controls through ZoomMeetingService, which this
 * panel refers to but does not own. Clicks go to the service, and its changed signal leads to
 * evaluate(), which reads the state afresh and writes it into the widgets. Click handlers
 * therefore leave the widgets alone. The action buttons draw their own symbol and label, taking
 * both from the panel's static lookups until the service supplies a label.
 */
#include "ui/windows/ZoomMeetingPanel.h"

#include "model/common/CountText.h"
#include "model/common/DisplayText.h"
#include "services/windows/ZoomMeetingService.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by sizeHint() and paintEvent(), which must agree on the space around symbol and text.
constexpr int zoomButtonPadding = 6;

QFont zoomActionFont()
{
    return Theme::font(Theme::NamedStyle::caption2);
}

} // namespace

// Starts with the action's general name, which the panel's evaluate() replaces once the service
// has a label for it.
ZoomActionButton::ZoomActionButton(ZoomAction action, QWidget *parent)
    : QPushButton(parent)
    , m_action(action)
{
    setFont(zoomActionFont());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setLabel(ZoomMeetingPanel::name(action));
}

// The label goes into m_label and never into the button's own text, or the base class would paint
// it under the symbol. Only the drawn copy is clipped; the accessible name and the tooltip are
// made from the whole label.
void ZoomActionButton::setLabel(const QString &label)
{
    m_label = DisplayText::clipped(label);
    setAccessibleName(label);
    setToolTip(SectionKit::plainToolTip(label));
    updateGeometry();
    update();
}

// Room is kept for two text lines whatever the label is, so a button keeps its height when its
// label changes. The three paddings come to 18: 6 above the symbol, 3 between symbol and text, and
// 9 left below the text.
QSize ZoomActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
    return { 64, int(side) + 2 * metrics.lineSpacing() + 3 * zoomButtonPadding };
}

void ZoomActionButton::paintEvent(QPaintEvent *event)
{
    // The button's own frame, without text.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The button paints its own content, so it has to choose the greyed colour itself when
    // disabled.
    const QColor color = isEnabled() ? palette().color(QPalette::ButtonText)
                                     : palette().color(QPalette::Disabled, QPalette::WindowText);
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
    const QRectF symbolBox((width() - side) / 2, zoomButtonPadding, side, side);
    SymbolCatalog::shared().draw(painter, symbolBox, ZoomMeetingPanel::symbol(m_action), color);
    painter.setPen(color);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // At the hinted width of 64 the text box is 58 wide, and the label is elided to 116 less one
    // average character, because wrapping at words seldom fills the first line completely.
    const QRect textBox(zoomButtonPadding / 2, int(symbolBox.bottom()) + zoomButtonPadding / 2, width() - zoomButtonPadding,
                        2 * metrics.lineSpacing());
    // Plain text on at most two lines, the second cut short where it must be.
    const QString wrapped = metrics.elidedText(m_label, Qt::ElideRight, textBox.width() * 2 - metrics.averageCharWidth());
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, wrapped);
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at an
// action added later; until it has a case, it yields an empty string.
QString ZoomMeetingPanel::symbol(ZoomAction action)
{
    switch (action) {
    case ZoomAction::microphone:
        return u"mic.fill"_s;
    case ZoomAction::video:
        return u"video.fill"_s;
    case ZoomAction::share:
        return u"rectangle.on.rectangle"_s;
    case ZoomAction::leave:
        return u"phone.down.fill"_s;
    }
    return {};
}

QString ZoomMeetingPanel::name(ZoomAction action)
{
    switch (action) {
    case ZoomAction::microphone:
        return tr("Microphone");
    case ZoomAction::video:
        return tr("Video");
    case ZoomAction::share:
        return tr("Share Screen");
    case ZoomAction::leave:
        return tr("Leave Meeting");
    }
    return {};
}

ZoomMeetingPanel::ZoomMeetingPanel(ZoomMeetingService &meeting, QWidget *parent)
    : QWidget(parent)
    , m_meeting(meeting)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(Theme::defaultSpacing);
    header->addWidget(textLabel(tr("Zoom meeting"), Theme::NamedStyle::headline, this));
    header->addStretch(1);
    m_busy = new Spinner(Spinner::Size::small, this);
    m_busy->setAccessibleName(tr("Reading Zoom’s meeting controls"));
    header->addWidget(m_busy);
    layout->addLayout(header);

    m_enable = new QPushButton(tr("Enable Accessibility"), this);
    m_enable->setToolTip(tr("Switch on the desktop’s accessibility support, through which Zoom’s controls are read"));
    layout->addWidget(m_enable, 0, Qt::AlignLeft);
    m_connect = new QPushButton(this);
    layout->addWidget(m_connect, 0, Qt::AlignLeft);

    // One container holds the figures, the action buttons and the disconnect button, so evaluate()
    // shows or hides them with a single call.
    m_connected = new QWidget(this);
    auto *connected = new QVBoxLayout(m_connected);
    connected->setContentsMargins(0, 0, 0, 0);
    connected->setSpacing(12);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(Theme::defaultSpacing);
    m_participants = captionLabel(QString(), m_connected);
    m_participants->setWordWrap(false);
    m_duration = captionLabel(QString(), m_connected);
    m_duration->setWordWrap(false);
    figures->addWidget(m_participants);
    figures->addStretch(1);
    figures->addWidget(m_duration);
    connected->addLayout(figures);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(Theme::defaultSpacing);
    for (const ZoomAction action : ZoomToolbar::all()) {
        auto *button = new ZoomActionButton(action, m_connected);
        m_actions.emplace(action, button);
        controls->addWidget(button);
        // Action and label are read at the click, not when connecting, so the service gets the
        // label that the latest evaluate() set.
        connect(button, &QPushButton::clicked, this,
                [this, button] { m_meeting.perform(button->action(), button->label()); });
    }
    connected->addLayout(controls);
    m_disconnect = new QPushButton(tr("Disconnect Zoom"), m_connected);
    connected->addWidget(m_disconnect, 0, Qt::AlignLeft);
    layout->addWidget(m_connected);

    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    layout->addWidget(captionLabel(tr("Uses the visible Zoom meeting toolbar. Sharing opens Zoom’s chooser; leaving "
                                      "keeps Zoom’s confirmation. Participants and duration appear only when Zoom "
                                      "exposes them."),
                                   this));

    connect(m_enable, &QPushButton::clicked, this, [this] { m_meeting.enableAccessibility(); });
    // The same button connects and refreshes: evaluate() changes only its text, and a click runs
    // both calls in either state.
    connect(m_connect, &QPushButton::clicked, this, [this] {
        m_meeting.setConnected(true);
        m_meeting.refresh();
    });
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_meeting.disconnectMeeting(); });
    connect(&m_meeting, &ZoomMeetingService::changed, this, &ZoomMeetingPanel::evaluate);
    // Comes last because evaluate() touches widgets made throughout this constructor. It also
    // picks up a meeting that was connected before the panel existed, for which no further signal
    // need come.
    evaluate();
}

// Safe to repeat at any time, since it sets each widget from the service's present state and keeps
// nothing from the call before. Widgets inside the hidden container are updated too, so they are
// current when it appears.
void ZoomMeetingPanel::evaluate()
{
    const bool loading = m_meeting.isLoading();
    const bool connected = m_meeting.isConnected();
    m_busy->setBusy(loading);
    m_enable->setVisible(!m_meeting.isTrusted());
    m_connect->setText(connected ? tr("Refresh Zoom") : tr("Connect Zoom"));
    m_connect->setEnabled(!loading);
    m_connected->setVisible(connected);

    const std::optional<int> participants = m_meeting.participants();
    // Tests whether there is a count, not its value: a reported 0 is shown as a count, and only an
    // absent one reads as unavailable.
    m_participants->setText(participants ? CountText::of(*participants, tr("participant"), tr("participants"))
                                         : tr("Participants unavailable"));
    m_duration->setText(m_meeting.duration().value_or(tr("Duration unavailable")));
    for (const auto &[action, button] : m_actions) {
        const std::optional<QString> label = m_meeting.label(action);
        button->setLabel(label.value_or(name(action)));
        // A button needs a label from the service to be enabled, and loading disables it
        // regardless. While loading, an action labelled "Mute" keeps that text but cannot be
        // clicked; one without a label shows its general name and stays disabled after loading
        // too.
        button->setEnabled(label && !loading);
    }
    m_error->setText(DisplayText::clipped(m_meeting.error()));
    m_error->setVisible(!m_meeting.error().isEmpty());
}
