#pragma once

#include "ui/settings/SettingsSection.h"

#include <QList>

class PermissionRow;
class QPushButton;

// What Halvorn may watch or show, what this desktop lets it do, timer alerts, and in plain words
// where the user's things are kept and what leaves this computer. It asks for nothing but the
// notifications, and only when the user presses "Enable…".
class PrivacySection : public SettingsSection
{
    Q_OBJECT

public:
    explicit PrivacySection(AppStore &store, QWidget *parent = nullptr);

    const QList<PermissionRow *> &permissionRows() const { return m_permissions; }
    QPushButton *notificationsButton() const { return m_notifications; }

    // The "Software updates" row's text: the update feed's host, or, without a feed, the
    // package manager.
    static QString updatesText(const QString &feedHost);

private:
    QList<PermissionRow *> m_permissions;
    QPushButton *m_notifications;
};
