/*
 * Shows the stored profiles as editable rows, between the switching options above and the controls
 * for a new profile below. Clicks and edits go to the store by profile id, and the rows are not
 * changed by the handlers themselves, except when a refused name is put back. The configuration
 * returns through follow() to showProfiles(), which rebuilds the rows only when the sequence of
 * profile ids differs and otherwise updates them in place. Row i therefore stands for profile i
 * whenever the rows are filled in.
 */
#include "ui/settings/ProfilesSection.h"

#include "model/common/CountText.h"
#include "model/settings/SettingsChoices.h"
#include "model/settings/SettingsMetrics.h"
#include "model/settings/SettingsSections.h"
#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsTile.h"
#include "ui/settings/SwitchingRulesCard.h"
#include "ui/theme/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SettingsMetrics;

namespace {

QString widgetCount(qsizetype count)
{
    return CountText::of(count, u"widget"_s, u"widgets"_s);
}

} // namespace

ProfilesSection::ProfilesSection(AppStore &store, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(u"Profiles"_s).cardSpacing, parent)
    , m_list(new QWidget(this))
    , m_listLayout(new QVBoxLayout(m_list))
    , m_newName(new QLineEdit(this))
    , m_create(new QPushButton(u"Create"_s, this))
    , m_duplicate(new QPushButton(u"Duplicate Current"_s, this))
{
    add(new SwitchingRulesCard(*this));
    add(toggleCard(u"Show profile switcher on hover"_s, u"Hover the dock to reveal profile tabs."_s,
                   SettingBinding<bool>::desktop(&DesktopOptions::profileSwitcherOnHover)));
    add(toggleCard(u"Drag to switch profiles"_s,
                   u"Drag horizontally across empty dock space. Disabled while an editor or widget panel is "
                   u"open."_s,
                   SettingBinding<bool>::desktop(&DesktopOptions::profileSwipe)));

    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(cardSpacing);
    // The list holds its place between the toggles and the creation line; rows made later go into
    // its own layout, so they cannot land below that line.
    add(m_list);

    auto *creating = new QWidget(this);
    auto *line = new QHBoxLayout(creating);
    // In line with the profile rows' content above it, not with their edges.
    line->setContentsMargins(profileRowPadding, 0, profileRowPadding, 0);
    line->setSpacing(Theme::defaultSpacing);
    m_newName->setPlaceholderText(u"New profile name"_s);
    m_newName->setAccessibleName(u"New profile name"_s);
    line->addWidget(m_newName, 1);
    line->addWidget(m_create);
    line->addWidget(m_duplicate);
    add(creating);

    // The name goes as typed: the store names a blank one "New Profile".
    connect(m_create, &QPushButton::clicked, this, [this] {
        // The flag tells an empty profile (false) from a copy of the current one (true), as the
        // Duplicate button passes it.
        this->store().newProfile(m_newName->text(), false);
        m_newName->clear();
    });
    connect(m_duplicate, &QPushButton::clicked, this,
            [this] { this->store().newProfile(this->store().profile().name + u" Copy"_s, true); });

    follow([this](const DockConfiguration &configuration) { showProfiles(configuration); });
}

// Compares the ids on screen with those of the configuration, in order. Going from A, B to B, A
// rebuilds every row, while renaming A or adding a widget to it leaves both rows standing and only
// refreshes their contents.
void ProfilesSection::showProfiles(const DockConfiguration &configuration)
{
    QList<QUuid> ids;
    for (const DockProfile &profile : configuration.profiles) {
        ids.append(profile.id);
    }
    QList<QUuid> shown;
    for (const Row &row : std::as_const(m_rows)) {
        shown.append(row.profile);
    }
    // The rows stay while the list keeps its profiles, so a name being typed keeps its focus.
    if (ids != shown) {
        for (const Row &row : std::as_const(m_rows)) {
            // The mark's parent is the tile that holds the whole row, so this removes all its
            // parts. Deletion waits for the event loop because the change may have started in a
            // click on one of these very buttons, whose handler is then still running.
            row.mark->parentWidget()->deleteLater();
        }
        // The stored pointers lead into tiles now due for deletion, so they are dropped before the
        // new rows are appended.
        m_rows.clear();
        for (const DockProfile &profile : configuration.profiles) {
            m_rows.append(makeRow(profile));
        }
    }
    // With an index out of range, value() gives a default profile instead of failing as at()
    // would.
    const QUuid active = configuration.profiles.value(configuration.activeIndex()).id;
    const bool lastOne = configuration.profiles.size() == 1;
    // The ids either matched or the rows were just remade from the same list, so both lists have
    // the same length and order here.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        const DockProfile &profile = configuration.profiles.at(i);
        const bool isActive = profile.id == active;
        row.mark->setSymbol(isActive ? u"checkmark.circle.fill"_s : u"circle"_s,
                            isActive ? ThemeColor::electric() : ThemeColor::muted());
        row.mark->setAccessibleDescription(isActive ? u"Active"_s : QString());
        // Setting the text moves the cursor to the end. While the user types, the stored name
        // already equals the field's text, so the field is left alone and the cursor stays where
        // it was.
        if (row.name->text() != profile.name) {
            const QSignalBlocker quiet(row.name);
            row.name->setText(profile.name);
        }
        row.count->setText(widgetCount(profile.widgets.size()));
        // The last remaining profile cannot be deleted from here.
        row.remove->setEnabled(!lastOne);
    }
}

// Creates the widgets in a new tile, appends that tile to the list's layout and wires it to the
// store. The mark's active state and the delete button's enabled state are left to showProfiles(),
// which sets them right after.
ProfilesSection::Row ProfilesSection::makeRow(const DockProfile &profile)
{
    auto *tile = new SettingsTile(profileRowPadding, profileRowRadius, m_list);
    Row row;
    row.profile = profile.id;
    // The row's symbols are of its text's size.
    row.mark = new SymbolButton(u"circle"_s, ThemeColor::muted(),
                                SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body)), tile);
    row.mark->setAccessibleName(u"Make active"_s);
    row.mark->setToolTip(u"Make this profile active"_s);
    row.name = new QLineEdit(profile.name, tile);
    // Plain: the name reads as the row's text, on the row's own colour.
    row.name->setFrame(false);
    QPalette clear = row.name->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    row.name->setPalette(clear);
    row.name->setPlaceholderText(u"Profile name"_s);
    row.name->setAccessibleName(u"Profile name"_s);
    row.count = mutedLabel(widgetCount(profile.widgets.size()), tile);
    row.count->setFont(Theme::font(Theme::NamedStyle::caption));
    row.remove = new SymbolButton(u"trash"_s, ThemeColor::primary(),
                                  SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body)), tile);
    row.remove->setAccessibleName(u"Delete profile"_s);
    row.remove->setToolTip(u"Delete profile"_s);
    tile->line()->addWidget(row.mark);
    tile->line()->addWidget(row.name, 1);
    tile->line()->addWidget(row.count);
    tile->line()->addWidget(row.remove);
    m_listLayout->addWidget(tile);

    // Handlers keep a copy of the id, not the profile reference, which belongs to a configuration
    // that may be replaced while the row lives.
    const QUuid id = profile.id;
    connect(row.mark, &QAbstractButton::clicked, this, [this, id] { store().selectProfile(id); });
    connect(row.remove, &QAbstractButton::clicked, this, [this, id] { store().deleteProfile(id); });
    // Every keystroke renames; a blank name is never written, and the field reads the stored name
    // again at once.
    connect(row.name, &QLineEdit::textEdited, this, [this, field = row.name, id](const QString &text) {
        if (const auto changed = SettingsChoices::renamed(store().config(), id, text)) {
            store().setConfig(*changed);
            return;
        }
        // No changed configuration came back, so the stored name is looked up afresh by id.
        // Putting it in the field does not emit textEdited, so this handler does not run again. If
        // the profile is no longer there, the field stays as it is.
        for (const DockProfile &stored : store().config().profiles) {
            if (stored.id == id) {
                field->setText(stored.name);
                return;
            }
        }
    });
    return row;
}
