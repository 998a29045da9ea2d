#pragma once

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

class BoundedScroll;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SymbolButton;
class WidgetPanel;

// One step of a workflow: its position, its icon and name, "missing" when nothing is at its path,
// and the button that removes it.
class WorkflowStepRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int iconSide = 20;

    WorkflowStepRow(int position, const QString &path, QWidget *parent = nullptr);

    bool isMissing() const;
    // Looks again whether anything is at the step's path.
    void check();
    QString name() const;
    QAbstractButton *removeButton() const;

Q_SIGNALS:
    void removeRequested();

private:
    QString m_path;
    QLabel *m_name;
    QLabel *m_missing;
    SymbolButton *m_remove;
};

// A workflow widget's steps: the apps, files and folders it opens in order, which the user adds
// through the open panel, removes one by one, and runs at once.
class WorkflowSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listLimit = 220;

    explicit WorkflowSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // The steps with the chosen paths appended that are not steps yet (compared as text, with
    // canonically equivalent forms equal); the chosen ones are not compared with each other.
    static QStringList withAdded(const QStringList &steps, const QStringList &chosen);

    QStringList steps() const { return m_steps; }
    QLabel *hint() const { return m_hint; }
    QList<WorkflowStepRow *> rows() const { return m_rows; }
    QPushButton *addAppsButton() const { return m_addApps; }
    QPushButton *addFilesButton() const { return m_addFiles; }
    QPushButton *runButton() const { return m_run; }

    // The open panel for applications, or for files and folders; what is chosen is appended.
    void addSteps(bool apps);
    void remove(int position);
    void run();

private:
    void evaluate();
    // Watches the steps and their folders, so a step that goes or comes back while the panel is
    // open shows so at once.
    void watch();

    WidgetPanel &m_panel;
    QFileSystemWatcher *m_watcher;
    QStringList m_steps;
    bool m_evaluated = false;
    QLabel *m_hint;
    BoundedScroll *m_scroll;
    QVBoxLayout *m_list;
    QList<WorkflowStepRow *> m_rows;
    QPushButton *m_addApps;
    QPushButton *m_addFiles;
    QPushButton *m_run;
};
