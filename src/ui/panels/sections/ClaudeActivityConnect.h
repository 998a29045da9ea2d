#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class WidgetPanel;

// Connects a Claude activity widget: installs Halvorn's hooks into the Claude settings file the
// user picks, makes the activity folder, and stores in the widget what the reader and a later
// removal need; or removes the hooks and those options again. Every outcome is one line under
// the buttons.
class ClaudeActivityConnect : public QWidget
{
    Q_OBJECT

public:
    explicit ClaudeActivityConnect(WidgetPanel &panel, QWidget *parent = nullptr);

    QPushButton *installButton() const { return m_install; }
    QPushButton *removeButton() const { return m_remove; }
    QLabel *messageLabel() const { return m_message; }
    QString message() const;

    // The folder the hooks write to: "ClaudeActivity" beside the configuration file.
    QString activityFolder() const;
    // Asks for the Claude configuration folder, then installs there.
    void install();
    // Removes the hooks from the settings file the widget names.
    void remove();

private:
    static QString chooserFolder();
    void apply(const QString &settings, bool remove);
    void setMessage(const QString &message);
    void showState();

    WidgetPanel &m_panel;
    QPushButton *m_install;
    QPushButton *m_remove;
    QLabel *m_message;
};
