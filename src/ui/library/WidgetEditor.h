#pragma once

#include "model/DockWidget.h"

#include <QWidget>

class AppStore;
class QLabel;
class QLineEdit;

// Edits one widget: its title for now. Saving hands the widget to the store and asks the window
// to close; a widget the store refuses keeps the window open with the reason.
class WidgetEditor : public QWidget
{
    Q_OBJECT

public:
    WidgetEditor(AppStore &store, const DockWidget &original, QWidget *parent = nullptr);

    const DockWidget &original() const { return m_original; }

Q_SIGNALS:
    void closeRequested();

private:
    void save();

    AppStore &m_store;
    DockWidget m_original;
    QLineEdit *m_title;
    QLabel *m_error;
};
