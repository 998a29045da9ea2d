#pragma once

#include "model/configuration/DockWidget.h"
#include "ui/settings/SettingsSection.h"

#include <QList>
#include <QUuid>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// What the dock shows besides its widgets (running apps and where they stand, window previews,
// pinned windows, how folders open), and the active profile's widgets: their count, adding more,
// moving one, editing and removing it.
class DockSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit DockSection(AppStore &store, QWidget *parent = nullptr);

    // The parts of one widget's row.
    struct Row
    {
        QUuid widget;
        QLabel *name = nullptr;
        QAbstractButton *up = nullptr;
        QAbstractButton *down = nullptr;
        QPushButton *edit = nullptr;
        QAbstractButton *remove = nullptr;
    };
    const QList<Row> &rows() const { return m_rows; }
    QComboBox *runningApps() const { return m_runningApps; }
    QLabel *countLine() const { return m_count; }
    QPushButton *addButton() const { return m_add; }

Q_SIGNALS:
    void addWidgetsRequested();
    void editRequested(const DockWidget &widget);

private:
    void showWidgets(const DockConfiguration &configuration);
    Row makeRow(const DockWidget &widget);

    QComboBox *m_runningApps = nullptr;
    QLabel *m_count;
    QPushButton *m_add;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<Row> m_rows;
    QList<DockWidget> m_shown;
};
