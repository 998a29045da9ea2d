#pragma once

#include <QWidget>

class QPushButton;
class WidgetPanel;

// The launcher: a button to choose an application, or to open the chosen one and to choose
// another.
class LauncherSection : public QWidget
{
    Q_OBJECT

public:
    explicit LauncherSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // "Choose an application…", or "Choose another app…" once one is chosen.
    QPushButton *chooseButton() const { return m_choose; }
    // "Open <name>"; hidden while none is chosen.
    QPushButton *openButton() const { return m_open; }

    // Opens the chosen application through the store's opener; the panel stays open.
    void open();

private:
    void evaluate();

    WidgetPanel &m_panel;
    QPushButton *m_open;
    QPushButton *m_choose;
};
