#pragma once

#include "model/common/BuildInfo.h"
#include "model/configuration/DockWidget.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppStore;
class DockHandOver;
class PaneWheelFilter;
class QLabel;
class QScrollArea;
class SettingsAlert;
class SettingsSection;
class SettingsSidebar;

// The settings window's content: the sidebar of the nine sections, and the selected section in
// a scrolling pane under its title and description. The selection is a title taken as it comes:
// one the sidebar does not list shows itself as the title over the About section, with no row
// highlighted. The section's controls follow every change of the store in place. The store's
// error message shows in the window's alert.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    // `handOver`: the desktop dock's hand-over, whose waiting the Layout section shows; none
    // where no dock runs.
    SettingsView(AppStore &store, const QString &section, DockHandOver *handOver = nullptr,
                 QWidget *parent = nullptr);

    // The titles of the sections, in sidebar order.
    static const QStringList &sections();
    // The version the build names, read afresh each time; "Development" when it names none or
    // names it by anything but text.
    static QString appVersion(const BuildInfo &build = BuildInfoReader::thisBuild());

    QString section() const { return m_selection; }
    void setSection(const QString &section);
    QString sectionDescription() const;

    SettingsSidebar *sidebar() const { return m_sidebar; }
    // The selected section's content.
    SettingsSection *details() const { return m_details; }
    SettingsAlert &alert() const { return *m_alert; }

Q_SIGNALS:
    // "Add Widgets…" asks for the widget library.
    void addWidgetsRequested();
    // "Edit" on a widget of the Dock section asks for its editor.
    void editWidgetRequested(const DockWidget &widget);
    // "Replay Setup…" asks for the first-run window.
    void replaySetupRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showDetails();
    void refreshDetails();

    AppStore &m_store;
    QPointer<DockHandOver> m_handOver;
    QString m_selection;
    SettingsSidebar *m_sidebar;
    QScrollArea *m_pane;
    QLabel *m_title;
    QLabel *m_description;
    SettingsSection *m_details = nullptr;
    SettingsAlert *m_alert;
    PaneWheelFilter *m_wheel;
    // The store changed while the view was hidden.
    bool m_stale = false;
};
