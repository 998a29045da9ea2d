/*
 * Builds the layout page and ties its controls to the configuration. Sliders and switches go
 * through setting bindings, while the pickers made here write with change() and are refreshed with
 * follow(). A click on a layout card has two effects: the grid writes the layout, and the
 * hand-over, if there is one, is asked to apply it. The chosen layout also decides whether the
 * auto-hide caption and the edge reveal card are shown.
 */
#include "ui/settings/LayoutSection.h"

#include "model/settings/SettingsSections.h"
#include "model/shell/MenuBarSummary.h"
#include "services/handover/DockHandOver.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/LayoutGrid.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

// A picker's title at the leading edge and the picker at the trailing edge.
QWidget *line(const QString &title, QWidget *control)
{
    // The row is returned without a parent, so the caller has to place it. The control moves from
    // its former parent to the row and is deleted with it.
    auto *result = new QWidget;
    auto *layout = new QHBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::defaultSpacing);
    layout->addWidget(textLabel(title, Theme::TextSize::body, Theme::TextWeight::regular,
                                Theme::TextFace::standard, result));
    layout->addStretch();
    control->setParent(result);
    layout->addWidget(control);
    return result;
}

// Decides whether the edge reveal card is shown. A new layout that reveals at an edge has to be
// named here, or its delays and trigger area stay hidden.
bool reveals(DockLayout layout)
{
    return layout == DockLayout::revealTop || layout == DockLayout::revealBottom
        || layout == DockLayout::replaceAutoHide;
}

} // namespace

// The grid gets this section while it is still being constructed. That works because the base
// class, whose change() and follow() the grid uses, is complete before the members are
// initialised.
LayoutSection::LayoutSection(AppStore &store, bool windowManagerHelps, bool desktopDock,
                             DockHandOver *handOver, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(u"Layout"_s).cardSpacing, parent)
    , m_grid(new LayoutGrid(*this, this))
    // What the layouts that hand the desktop dock over do on this desktop: change its auto-hide,
    // or, where there is none, nothing, said as the welcome window and the status panel say it.
    , m_autoHide(desktopDock ? SettingsText::caption(
                     u"This layout changes the desktop dock's auto-hide while Halvorn runs. "
                     u"The previous setting is saved and restored when you switch layouts "
                     u"or quit."_s,
                     ThemeColor::hueText(ThemeColor::Hue::orange), this)
                             : SettingsText::caption(noDesktopDockNote(), this))
    , m_handOverWaiting(SettingsText::caption(
          u"The desktop's settings service isn't answering, so the desktop dock hasn't changed yet. "
          u"Halvorn changes it as soon as the service answers; choose the layout again to try now."_s,
          ThemeColor::hueText(ThemeColor::Hue::orange), this))
    , m_edgeReveal(new SettingsCard(u"Edge reveal"_s, QString(), SettingsCard::Content::padded, this))
{
    // Above the layouts, where it is seen without scrolling while the change waits.
    add(m_handOverWaiting);
    add(m_grid, LayoutCard::overhang);
    add(m_autoHide);
    // The signal below tells only of later changes, so the present state is read once here.
    // Without a hand-over the caption stays hidden.
    m_handOverWaiting->setVisible(handOver && handOver->waitingFor());
    if (handOver) {
        // The card connections don't end when the hand-over is destroyed, so the lambdas hold a
        // guarded pointer and do nothing once it is null.
        const QPointer<DockHandOver> guarded(handOver);
        connect(handOver, &DockHandOver::waitingChanged, m_handOverWaiting,
                [this, guarded] { m_handOverWaiting->setVisible(guarded && guarded->waitingFor()); });
        // A layout chosen again is asked for again, also when the configuration already has it.
        for (LayoutCard *card : m_grid->cards()) {
            // The grid connected to the same signal in its constructor, and slots run in the order
            // they were connected: the configuration's change is requested first, then the
            // hand-over is asked to apply the layout.
            connect(card, &LayoutCard::clicked, this, [guarded, layout = card->layout()] {
                if (guarded) {
                    guarded->apply(layout);
                }
            });
        }
    }

    m_edgeReveal->add(
        delaySlider(u"Show delay"_s, 3, SettingBinding<double>::desktop(&DesktopOptions::revealShowDelay)));
    m_edgeReveal->add(
        delaySlider(u"Hide delay"_s, 5, SettingBinding<double>::desktop(&DesktopOptions::revealHideDelay)));
    m_edgeReveal->add(slider(u"Trigger area"_s, 1, 30, u"px"_s,
                             SettingBinding<double>::desktop(&DesktopOptions::triggerSize)));
    add(m_edgeReveal);

    add(toggleCard(u"Hide During Fullscreen"_s, u"Hide on displays covered by fullscreen apps or video."_s,
                   SettingBinding<bool>::desktop(&DesktopOptions::hideDuringFullscreen)));
    add(toggleCard(
        u"Reserve Dock Space"_s,
        u"In Fixed and Replace layouts, resize overlapping app windows above the dock. Windows are "
        u"restored when you disable this or quit."_s,
        SettingBinding<bool>::desktop(&DesktopOptions::reserveSpace)));
    // Both switches above are added either way; only this caption depends on the window manager.
    if (!windowManagerHelps) {
        m_windowManager = SettingsText::caption(u"This window manager doesn't report full-screen windows or "
                                                u"let Halvorn move windows, so these two "
                                                u"settings do nothing here."_s,
                                                this);
        add(m_windowManager);
    }

    auto *position = new SettingsCard(u"Position"_s, QString(), SettingsCard::Content::padded);
    position->add(line(u"Screen edge"_s,
                       picker(u"Screen edge"_s, { { u"Bottom"_s, u"bottom"_s }, { u"Top"_s, u"top"_s } },
                              &DockConfiguration::position)));
    position->add(
        line(u"Alignment"_s,
             picker(u"Alignment"_s,
                    { { u"Left"_s, u"left"_s }, { u"Center"_s, u"center"_s }, { u"Right"_s, u"right"_s } },
                    &DockConfiguration::alignment)));
    m_distance = slider(u"Distance from edge"_s, 0, 120, u"px"_s,
                        SettingBinding<double>::field(&DockConfiguration::edgeGap));
    position->add(m_distance);
    add(position);

    // The two are decided separately, so a layout may show both, one or neither. Hiding the card
    // changes only its visibility and leaves the stored delays and trigger area as they are.
    follow([this](const DockConfiguration &configuration) {
        m_autoHide->setVisible(handsOver(configuration.layout));
        m_edgeReveal->setVisible(reveals(configuration.layout));
    });
}

// Each entry shows its label and carries the stored string as item data, so "Bottom" is displayed
// while "bottom" is written. The follow callback turns the stored string into an index, and the
// activated handler turns the index back into a string.
QComboBox *LayoutSection::picker(const QString &title, const QList<QPair<QString, QString>> &choices,
                                 QString DockConfiguration::*field)
{
    auto *box = new QComboBox(this);
    box->setAccessibleName(title);
    for (const auto &[label, stored] : choices) {
        box->addItem(label, stored);
    }
    // The box ends up owned by its row and may go before the section does, so the callback checks
    // a guarded pointer.
    follow([box = QPointer(box), field](const DockConfiguration &configuration) {
        if (box) {
            // Keeps an update that comes from the configuration from being announced as a change
            // of the box.
            const QSignalBlocker quiet(box);
            // A stored string that matches no entry gives index -1, which leaves the box showing
            // no choice.
            box->setCurrentIndex(box->findData(configuration.*field));
        }
    });
    // Emitted only when the user picks an entry, not by setCurrentIndex(), so refreshing the box
    // never writes back to the configuration.
    connect(box, &QComboBox::activated, this, [this, box, field](int index) {
        const QString stored = box->itemData(index).toString();
        // The string is captured by reference, so change() has to run this function before it
        // returns.
        change([&](DockConfiguration &configuration) { configuration.*field = stored; });
    });
    return box;
}
