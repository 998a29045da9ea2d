#pragma once

#include "model/DockWidget.h"

#include <QUuid>
#include <QWidget>
#include <optional>

class AppStore;
class QLabel;

// The detail panel of one widget: a header with the widget's icon, its title and the settings
// button, a divider, and the content of the widget's family. For now the content names the
// widget's kind; the sections of each family come with the panels themselves.
class WidgetPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr double panelWidth = 390;
    static constexpr double margin = 22;
    static constexpr double minimumHeight = 180;
    static constexpr double maximumHeight = 580;

    // fallback: shown while the store holds no widget with the id.
    WidgetPanel(const QUuid &id, AppStore &store, std::optional<DockWidget> fallback,
                QWidget *parent = nullptr);

    // The widget with the id in the active profile, else the fallback, else a notes placeholder.
    DockWidget widget() const;

Q_SIGNALS:
    // The settings button: the widget's editor is wanted.
    void editRequested(const DockWidget &widget);

private:
    void evaluate();

    QUuid m_id;
    AppStore &m_store;
    std::optional<DockWidget> m_fallback;
    QUuid m_placeholder = QUuid::createUuid();
    QWidget *m_icon;
    QLabel *m_title;
    QLabel *m_content;
};
