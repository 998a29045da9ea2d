#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class WidgetPanel;

// The keyboard cleaner's action: what a lock does, the button that starts one, and why the
// last start failed.
class KeyboardCleanerSection : public QWidget
{
    Q_OBJECT

public:
    explicit KeyboardCleanerSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QPushButton *startButton() const { return m_start; }
    QLabel *errorLabel() const { return m_error; }

private:
    void evaluate();

    WidgetPanel &m_panel;
    QPushButton *m_start;
    QLabel *m_error;
};
