#pragma once

#include "platform/RunningApp.h"

#include <QAbstractButton>
#include <QIcon>
#include <QList>
#include <QWidget>

class InstalledAppRows;
class BoundedScroll;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WidgetPanel;

// One application to open or bring forward: its icon at 28 points, its name, and the rest of the
// line free.
class AppRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int iconSize = 28;
    static constexpr int inset = 4;

    AppRow(const QIcon &icon, const QString &name, QWidget *parent = nullptr);

    // The name of the application at a path: a desktop entry's Name, else the file name
    // without its extension ("/usr/local/bin/tool" gives "tool").
    static QString nameForPath(const QString &path);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
};

// The apps section: the chosen applications of an app folder, the installed applications, or the
// running ones. Every row opens or brings forward its application and then closes the panel.
class AppsSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listLimit = 360;

    explicit AppsSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // Present only for an app folder.
    QPushButton *chooseButton() const { return m_choose; }
    QLabel *heading() const { return m_heading; }
    // Present only for the installed applications.
    InstalledAppRows *installedRows() const { return m_installed; }
    QList<AppRow *> chosenRows() const { return m_chosen; }
    QList<AppRow *> runningRows() const { return m_running; }

    // Opens the application (or file) at the path through the store's opener: a desktop entry is
    // launched, a program only shown in its folder. Then the panel closes.
    void open(const QString &path);
    // Brings the app's windows forward, or launches its desktop entry when that fails; a quit app
    // only closes the panel.
    void bring(const RunningApp &app);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();
    void clearRows(QList<AppRow *> &rows);

    WidgetPanel &m_panel;
    QString m_kind;
    QVBoxLayout *m_column;
    BoundedScroll *m_scroll;
    QPushButton *m_choose = nullptr;
    QLabel *m_heading;
    InstalledAppRows *m_installed = nullptr;
    QList<AppRow *> m_chosen;
    QList<AppRow *> m_running;
    // What the rows show, so an unchanged store leaves them alone.
    QStringList m_shownPaths;
    QList<RunningApp> m_shownApps;
};
