/*
 * Shows the profile rules as rows and turns each use of their controls into an edit of the
 * configuration. Data goes round in one direction: a control calls changeIf() on the section with
 * an edit from ProfileRuleEdits, and the configuration comes back through follow() to show(),
 * which rebuilds the rows if they differ. The handlers never touch the rows themselves. What the
 * rows show is kept in m_shown for that comparison.
 */
#include "ui/settings/SwitchingRulesCard.h"

#include "model/settings/SettingsMetrics.h"
#include "model/spaces/ProfileRuleEdits.h"
#include "model/spaces/ProfileRules.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SwitchingRulesCard::SwitchingRulesCard(SettingsSection &section, QWidget *parent)
    : SettingsCard(u"Switch automatically"_s, QString(), Content::padded, parent)
    , m_section(section)
    , m_rows(new QVBoxLayout)
    , m_add(new QPushButton(u"Add a Schedule"_s))
    , m_empty(SettingsText::caption(
          u"Switch profile at a time of day. The first matching rule wins, so the order is the priority."_s))
{
    // The rules stand in the card's own stack, as far apart as the rest of its content; with no
    // rule their holder takes no room.
    m_rowsHolder = new QWidget;
    // From here the holder owns the layout, which was made without a parent; hiding the holder
    // hides the rows with it.
    m_rowsHolder->setLayout(m_rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(SettingsMetrics::cardContentSpacing);
    add(m_rowsHolder);

    m_add->setToolTip(u"Add a rule that switches to the first profile from 09:00 to 17:00 every day"_s);
    connect(m_add, &QPushButton::clicked, this, [this] {
        m_section.changeIf(
            [](DockConfiguration &configuration) { return ProfileRuleEdits::addSchedule(configuration); });
    });
    // Aligned left, the button keeps its own width instead of stretching across the card.
    add(m_add, Qt::AlignLeft);
    add(m_empty);
    add(SettingsText::caption(
        u"Following a Focus or Do Not Disturb mode isn't available on this desktop. Such "
        u"rules stay listed and never switch profiles."_s));
    // Connected last, as show() uses the rows' holder, which the constructor's body has only just
    // made.
    m_section.follow([this](const DockConfiguration &configuration) { show(configuration); });
}

void SwitchingRulesCard::show(const DockConfiguration &configuration)
{
    const QList<ProfileRule> &rules = configuration.desktopOptions().profileRules;
    QList<QPair<ProfileRule, QString>> wanted;
    wanted.reserve(rules.size());
    for (const ProfileRule &rule : rules) {
        // The name is looked up in the configuration each time and compared along with the rule,
        // so renaming a profile renews the rows although the rule itself is unchanged.
        wanted.append({ rule, ProfileRuleEdits::targetName(configuration, rule) });
    }
    // Set before the early return below, on every change. The two are opposites: the hint shows
    // with no rules, the rows with one or more.
    m_empty->setVisible(rules.isEmpty());
    m_rowsHolder->setVisible(!rules.isEmpty());
    // Before the first build m_shown is empty and would equal an empty list of rules; m_built
    // makes the first call go through regardless.
    if (m_built && wanted == m_shown) {
        return;
    }
    m_built = true;
    m_shown = wanted;
    SectionKit::clearRows(*m_rows);
    // Iterates as const, so that the loop does not detach the shared list and copy it.
    for (const auto &[rule, target] : std::as_const(m_shown)) {
        m_rows->addWidget(makeRow(rule, target));
    }
}

QWidget *SwitchingRulesCard::makeRow(const ProfileRule &rule, const QString &target)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(SettingsMetrics::ruleRowSpacing);

    const QString description = ProfileRules::describe(rule);
    auto *enabled = new SettingsSwitch(target + u", "_s + description, row);
    // Set before the connection is made, so filling in the stored state is not reported as a
    // toggle and written back.
    enabled->setChecked(rule.enabled);
    // Captures the rule's id and not its position, so the edit finds the right rule even if others
    // were added or removed since the row was made.
    connect(enabled, &SettingsSwitch::toggled, this, [this, id = rule.id](bool on) {
        m_section.changeIf([&](DockConfiguration &configuration) {
            return ProfileRuleEdits::setEnabled(configuration, id, on);
        });
    });
    layout->addWidget(enabled, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(
        textLabel(target, Theme::TextSize::body, Theme::TextWeight::medium, Theme::TextFace::standard, row));
    QLabel *line = textLabel(description, Theme::TextSize::micro, Theme::TextWeight::regular,
                             Theme::TextFace::standard, row);
    line->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(line);
    layout->addLayout(texts);
    layout->addStretch();

    // A focus rule keeps a working switch and delete button; the marker alone tells it apart from
    // a rule that can switch profiles.
    if (rule.trigger == ProfileRule::Trigger::focus) {
        QLabel *marker = textLabel(u"can't run yet"_s, Theme::TextSize::micro, Theme::TextWeight::medium,
                                   Theme::TextFace::standard, row);
        marker->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(marker, 0, Qt::AlignVCenter);
    }

    auto *remove
        = new SymbolButton(u"minus.circle"_s, ThemeColor::muted(), SettingsMetrics::ruleDeleteSide, row);
    remove->setToolTip(u"Delete rule"_s);
    remove->setAccessibleName(u"Delete rule for "_s + target);
    connect(remove, &SymbolButton::clicked, this, [this, id = rule.id] {
        m_section.changeIf(
            [&](DockConfiguration &configuration) { return ProfileRuleEdits::remove(configuration, id); });
    });
    // Stands after the stretch, so the delete buttons line up at the right edge however long the
    // texts are.
    layout->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}
