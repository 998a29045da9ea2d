#pragma once

#include "model/spaces/ProfileRule.h"
#include "ui/settings/SettingsCard.h"

#include <QList>
#include <QPair>

class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingsSection;

// The card "Switch automatically": one row per profile rule, in the order they are tried, with
// its switch and its delete button, and "Add a Schedule" below them. A rule keeps the days,
// times and profile it was made with. The rows are made again only when the rules or the names
// of their profiles change, so a switch being used keeps the keyboard.
class SwitchingRulesCard : public SettingsCard
{
    Q_OBJECT

public:
    explicit SwitchingRulesCard(SettingsSection &section, QWidget *parent = nullptr);

    QPushButton *addButton() const { return m_add; }

private:
    void show(const DockConfiguration &configuration);
    QWidget *makeRow(const ProfileRule &rule, const QString &target);

    SettingsSection &m_section;
    QVBoxLayout *m_rows;
    QWidget *m_rowsHolder = nullptr;
    QPushButton *m_add;
    QLabel *m_empty;
    // The rules and target names the rows show.
    QList<QPair<ProfileRule, QString>> m_shown;
    bool m_built = false;
};
