/*
 * Switches between an offer to turn clipboard history on and the history itself, with its group
 * picker, list and footer. The fixed parts are built once in the constructor; from then on
 * evaluate() decides what shows, from the configuration and the clipboard model, each time the
 * model or the panel reports a change. The buttons alter only the configuration or the model and
 * leave the widgets to that pass. While history is on, evaluate() also brings the segments and the
 * rows up to date, and each set is replaced only when its contents differ.
 */
#include "ui/panels/sections/ClipboardPanel.h"

#include "services/clipboard/ClipboardPanelModel.h"
#include "store/AppStore.h"
#include "ui/panels/SegmentButton.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/ClipboardList.h"
#include "ui/panels/sections/SectionKit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString symbolOf(ClipboardGroup group)
{
    // There is no default, so a compiler that checks switches can point out a group added without
    // a symbol.
    switch (group) {
    case ClipboardGroup::recent:
        return u"clock"_s;
    case ClipboardGroup::favourites:
        return u"star"_s;
    case ClipboardGroup::images:
        return u"photo"_s;
    case ClipboardGroup::colors:
        return u"paintpalette"_s;
    case ClipboardGroup::links:
        return u"link"_s;
    case ClipboardGroup::text:
        return u"text.alignleft"_s;
    case ClipboardGroup::files:
        return u"doc"_s;
    }
    return {};
}

// The panel's notes: the type scale's 11 points with its letter spacing, muted, wrapping.
QLabel *noteLabel(const QString &text, QWidget *parent)
{
    QLabel *label = mutedLabel(text, parent);
    label->setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    label->setWordWrap(true);
    return label;
}

} // namespace

ClipboardPanel::ClipboardPanel(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_model(
          new ClipboardPanelModel(panel.store().clipboard(), panel.store().environment().pasteboard, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_off = new QWidget(this);
    auto *off = new QVBoxLayout(m_off);
    off->setContentsMargins(0, 0, 0, 0);
    off->setSpacing(12);
    QLabel *intro
        = mutedLabel(u"Keeps text, images, files, links and colours you copy, on this computer only. "
                     u"Nothing is ever exported."_s,
                     m_off);
    intro->setWordWrap(true);
    off->addWidget(intro);
    off->addWidget(
        noteLabel(u"Copies that applications mark as concealed \u2014 what password managers use \u2014 "
                  u"are never recorded."_s,
                  m_off));
    m_enable = new ProminentButton(u"Enable Clipboard History"_s, m_off);
    off->addWidget(m_enable, 0, Qt::AlignLeft);
    column->addWidget(m_off);

    m_picker = new QWidget(this);
    m_pickerRow = new QHBoxLayout(m_picker);
    m_pickerRow->setContentsMargins(0, 0, 0, 0);
    m_pickerRow->setSpacing(segmentSpacing);
    m_pickerGroup = new QButtonGroup(this);
    m_picker->setAccessibleName(u"Clipboard groups"_s);
    column->addWidget(m_picker);

    // The list asks for the time as it paints each card, so the ages follow the panel's clock.
    WidgetPanel *shown = &m_panel;
    m_list = new ClipboardList(
        *m_model, panel.store().clipboard(), panel.store().environment().opener,
        [shown] { return shown->now(); }, listLimit, rowSpacing, this);
    column->addWidget(m_list);

    m_footer = new QWidget(this);
    auto *footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(Theme::defaultSpacing);
    m_emptyNote = noteLabel(u"Copy something to start your history."_s, m_footer);
    // The note takes the room up to "Pause", so it wraps only where one line cannot hold it; the
    // flexible space between them counts only while the note is hidden.
    footer->addWidget(m_emptyNote, 1, Qt::AlignVCenter);
    m_clear = new QPushButton(u"Clear History"_s, m_footer);
    footer->addWidget(m_clear, 0, Qt::AlignVCenter);
    footer->addStretch();
    m_pause = new QPushButton(u"Pause"_s, m_footer);
    m_pause->setToolTip(u"Stop recording copies; the history stays."_s);
    footer->addWidget(m_pause, 0, Qt::AlignVCenter);
    column->addWidget(m_footer);

    m_message = noteLabel(QString(), this);
    column->addWidget(m_message);

    connect(m_enable, &QPushButton::clicked, this, [this] { setHistoryEnabled(true); });
    connect(m_pause, &QPushButton::clicked, this, [this] { setHistoryEnabled(false); });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_model->clear(); });
    connect(m_model, &ClipboardPanelModel::changed, this, &ClipboardPanel::evaluate);
    connect(&m_panel, &WidgetPanel::changed, this, &ClipboardPanel::evaluate);
    // No change has been reported yet, so the first state is set here, after all the widgets
    // exist.
    evaluate();
}

ClipboardPanel::~ClipboardPanel() = default;

bool ClipboardPanel::isOffShown() const
{
    // Asks for the explicit hidden state, not isVisible(), which is false for a child until its
    // window shows.
    return !m_off->isHidden();
}

QList<QAbstractButton *> ClipboardPanel::segments() const
{
    return m_picker->isHidden() ? QList<QAbstractButton *>() : m_pickerGroup->buttons();
}

void ClipboardPanel::setHistoryEnabled(bool enabled)
{
    // A changed copy of the whole configuration goes back, which keeps the other settings.
    DockConfiguration configuration = m_panel.store().config();
    configuration.clipboardEnabled = enabled;
    m_panel.store().setConfig(std::move(configuration));
}

void ClipboardPanel::evaluate()
{
    const bool on = m_panel.store().config().clipboardEnabled;
    m_off->setVisible(!on);
    m_picker->setVisible(on && m_model->available().size() >= 2);
    // Empty, the list's area stays in the column, with no height of its own.
    m_list->setVisible(on);
    m_footer->setVisible(on);
    const bool empty = m_model->entries().isEmpty();
    m_emptyNote->setVisible(empty);
    m_clear->setVisible(!empty);
    // Destructive: in the red of the scheme shown, as text.
    const QColor red = ThemeColor::redText().resolve(SectionKit::scheme(*this));
    // Setting a palette makes the button update, so it happens only when the red differs, not on
    // each pass.
    if (m_clear->palette().color(QPalette::ButtonText) != red) {
        QPalette destructive = m_clear->palette();
        destructive.setColor(QPalette::ButtonText, red);
        m_clear->setPalette(destructive);
    }
    m_message->setText(m_model->message().value_or(QString()));
    m_message->setVisible(m_model->message().has_value());
    // While history is off, segments and rows keep their last state; they catch up in the first
    // pass after it is on again.
    if (on) {
        showPicker();
        showRows();
    }
}

void ClipboardPanel::showPicker()
{
    const QList<ClipboardGroup> available = m_model->available();
    if (available != m_offered) {
        m_offered = available;
        for (QAbstractButton *button : m_pickerGroup->buttons()) {
            // When a segment's click leads here through the model's change signal, that segment is
            // still emitting and must outlive the loop, so it is hidden now and deleted later.
            // Leaving the group at once keeps buttons() in step with m_offered.
            m_pickerGroup->removeButton(button);
            m_pickerRow->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        for (const ClipboardGroup group : available) {
            auto *segment = new SegmentButton(ClipboardGroups::title(group), m_picker);
            segment->setSymbol(symbolOf(group));
            // Keeps a name for screen readers when only the symbol shows.
            segment->setAccessibleName(segment->text());
            segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            m_pickerGroup->addButton(segment);
            m_pickerRow->addWidget(segment);
            connect(segment, &QAbstractButton::clicked, this, [this, group] { m_model->setGroup(group); });
        }
        // New segments in a panel of unchanged width bring no resize event, so they are fitted
        // here.
        placeSegments();
    }
    // A chosen group that lost its entries keeps the choice, with no segment lit.
    m_pickerGroup->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, hence the switch off and on
    // around this. Segments were added in the order of m_offered, so equal indexes belong
    // together: with recent, links and text offered and links chosen, only index 1 is lit.
    const QList<QAbstractButton *> buttons = m_pickerGroup->buttons();
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        buttons.at(index)->setChecked(m_offered.at(index) == m_model->group());
    }
    m_pickerGroup->setExclusive(true);
}

void ClipboardPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSegments();
}

void ClipboardPanel::placeSegments()
{
    // One row across the panel: every segment with its title where all the titles fit, every
    // segment with its symbol alone where they do not.
    const QList<QAbstractButton *> buttons = m_pickerGroup->buttons();
    // Gaps lie between segments only, and max() keeps an empty picker from a negative sum. Titles
    // of 60, 80 and 70 need 210 + 2 * 2 = 214: a panel 220 wide shows them all, one 200 wide shows
    // symbols only.
    int needed = segmentSpacing * std::max(0, int(buttons.size()) - 1);
    for (const QAbstractButton *button : buttons) {
        // The cast relies on showPicker() adding nothing but SegmentButtons to the group.
        needed += static_cast<const SegmentButton *>(button)->titledWidth();
    }
    for (QAbstractButton *button : buttons) {
        static_cast<SegmentButton *>(button)->setTitleShown(needed <= width());
    }
}

void ClipboardPanel::showRows()
{
    // A model reset makes the list drop its laid out titles, so equal rows are left alone.
    const QList<ClipboardEntry> shown = m_model->shown();
    if (shown == m_list->entries().values()) {
        // Only the times may have moved on.
        m_list->viewport()->update();
        return;
    }
    m_list->entries().setValues(shown);
}
