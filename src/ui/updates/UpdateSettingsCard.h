#pragma once

#include "ui/settings/SettingsCard.h"

class QLabel;
class QPushButton;
class SettingsSwitch;
class UpdateController;

// The "Software updates" card of the General section: the running version, "Check for
// Updates…" (dimmed while no check can start), the two automatic-update switches and the note on
// installing while a check can start, who signs the updates, and why updates are off or when
// they last ran. A build that never updates shows its version, the dimmed button and the signer.
// It keeps nothing of its own: every row follows the controller's published values, and the
// switches write to the updater, whose change comes back through the controller.
class UpdateSettingsCard : public SettingsCard
{
    Q_OBJECT

public:
    explicit UpdateSettingsCard(UpdateController &updates, QWidget *parent = nullptr);

    // The version shown: the build's version, or "development" where it has none.
    static QString version();

    QPushButton *checkButton() const { return m_check; }
    SettingsSwitch *checksSwitch() const { return m_checks; }
    SettingsSwitch *downloadsSwitch() const { return m_downloads; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *signerLabel() const { return m_signer; }

private:
    void refresh();

    UpdateController &m_updates;
    QPushButton *m_check;
    QWidget *m_switches;
    SettingsSwitch *m_checks;
    SettingsSwitch *m_downloads;
    QWidget *m_downloadsRow = nullptr;
    QLabel *m_status;
    QLabel *m_notice;
    QLabel *m_signer = nullptr;
};
