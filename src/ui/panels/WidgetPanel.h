#pragma once

#include "model/configuration/DockWidget.h"
#include "model/shell/WidgetPanelPlacement.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class AppStore;
class PanelOperations;
class QLabel;
class QVBoxLayout;

// The detail panel of one widget: a header with the widget's icon, its title and the settings
// button, a divider, and the section of the widget's family. Sections read the widget, the
// store and now from the panel, evaluate again on changed(), and write only through the store.
class WidgetPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr double panelWidth = WidgetPanelPlacement::width;
    static constexpr double margin = WidgetPanelPlacement::contentMargin;
    static constexpr double minimumHeight = WidgetPanelPlacement::contentMinimumHeight;
    static constexpr double maximumHeight = WidgetPanelPlacement::contentMaximumHeight;
    // The gap between the header, the divider and the section in the panel's column; a section
    // whose views sit in that column keeps the same gap between them.
    static constexpr int sectionSpacing = 18;

    // fallback: shown while the store holds no widget with the id.
    WidgetPanel(const QUuid &id, AppStore &store, std::optional<DockWidget> fallback,
                QWidget *parent = nullptr);
    ~WidgetPanel() override;

    // The widget with the id in the active profile, else the fallback, else a notes placeholder.
    DockWidget widget() const;
    const QUuid &id() const { return m_id; }
    AppStore &store() const { return m_store; }
    // What the sections' controls call: the store's operations unless others were given.
    PanelOperations &operations() const { return *m_operations; }
    // Null returns to the store's own; the panel does not own the given ones.
    void setOperations(PanelOperations *operations);
    // The instant the sections treat as now: the store's frozen date when set, else its clock.
    QDateTime now() const;

    // The dispatch row the widget's family selects ("clock", "nativeNotes", ... or "other").
    QString section() const { return m_section; }
    // The section view of the current row.
    QWidget *content() const { return m_content; }
    // Where the top area (the margin and the header, above the divider) ends, in the panel's own
    // coordinates: the window hosting the panel moves by it.
    int topAreaBottom() const;

Q_SIGNALS:
    // The settings button, or a section's own way to the editor: the widget's editor is wanted.
    void editRequested(const DockWidget &widget);
    // A section opened or brought forward an application: the window hosting the panel closes.
    void closeRequested();
    // "Folder Icon…" in the files section: the folder icon window is wanted.
    void folderIconsRequested();
    // The store published a change; sections evaluate again.
    void changed();

private:
    void evaluate();

    QUuid m_id;
    AppStore &m_store;
    std::optional<DockWidget> m_fallback;
    std::unique_ptr<PanelOperations> m_storeOperations;
    PanelOperations *m_operations;
    QUuid m_placeholder = QUuid::createUuid();
    QWidget *m_icon;
    QLabel *m_title;
    QWidget *m_divider;
    QVBoxLayout *m_layout;
    QString m_section;
    QWidget *m_content = nullptr;
};
