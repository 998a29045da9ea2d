#pragma once

#include "model/settings/Permission.h"
#include "ui/settings/SettingsRow.h"

#include <optional>
#include <qcoro/qcorotask.h>

class PermissionProbes;
class QPushButton;
class QLabel;

// One permission in the Privacy section: what it is for and whether this desktop grants it.
// The row asks when it is made, and shows the answer when it comes; until then, and when the
// answer cannot be told or is no, it offers the desktop's settings page for it, or says that
// this desktop has none. It never asks for the permission itself.
class PermissionRow : public SettingsRow
{
    Q_OBJECT

public:
    // No probes: nothing can be told.
    PermissionRow(Permission permission, bool first, PermissionProbes *probes, QWidget *parent = nullptr);

    Permission permission() const { return m_permission; }
    // The answer shown: none until it came, or when it could not be told.
    std::optional<bool> granted() const { return m_granted; }
    // What the row shows at its trailing end: "Allowed", "Open Settings…" or "Not available on
    // this desktop".
    QString state() const;
    QPushButton *openButton() const { return m_open; }

Q_SIGNALS:
    void answered();

private:
    QCoro::Task<> ask();
    void showAnswer(std::optional<bool> granted);

    Permission m_permission;
    PermissionProbes *m_probes;
    std::optional<bool> m_granted;
    QWidget *m_allowed;
    QPushButton *m_open;
    QLabel *m_unavailable;
};
