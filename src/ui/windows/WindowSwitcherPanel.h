#pragma once

#include "model/configuration/DockWidget.h"
#include "services/windows/AccessibleWindow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class BoundedScroll;
class QLabel;
class QPushButton;
class WidgetPanel;
class WindowRow;
class WindowRowStack;
class WindowService;

// The panel section of the windows widgets: other apps' windows with their pictures, to switch
// to, minimise, restore, close and pin. A pinned-window widget lists only the windows titled as
// its pinned one; any other lists every app's windows, or one app's when the widget names it.
// Each showing reads the list (and, with window pictures on, the pictures); hiding drops them.
class WindowSwitcherPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listLimit = 390;

    explicit WindowSwitcherPanel(WidgetPanel &panel, QWidget *parent = nullptr);
    ~WindowSwitcherPanel() override;

    // The windows shown: for a pinned window those titled as it, otherwise every listed one.
    QList<AccessibleWindow> matches() const;
    // Reads the list again and, with window pictures on, their pictures.
    void refresh();

    QLabel *trustLabel() const { return m_trust; }
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *captureLabel() const { return m_capture; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *pinnedLabel() const { return m_pinned; }
    // The rows built so far: a row is built once it comes into view.
    const QList<WindowRow *> &rows() const { return m_rows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool isPinned() const;
    bool previewsWanted() const;
    void evaluate();
    void readWindows();
    void rebuildRows(const QList<AccessibleWindow> &windows);
    // Deletes a frame's share of the rows of windows that went, and asks for the next share.
    void deleteGoneRows();
    // Builds the rows that have come into view, and one beyond, so the list can scroll on.
    void buildInView();
    WindowRow *buildRow(const AccessibleWindow &window, const QList<DockWidget> &widgets);
    // Shows whether the row's window is pinned, and its picture; true when the picture changed.
    bool showRowState(WindowRow &row, const QList<DockWidget> &widgets) const;

    WidgetPanel &m_panel;
    WindowService &m_service;
    QLabel *m_trust;
    QPushButton *m_refresh;
    QLabel *m_capture;
    QLabel *m_message;
    QLabel *m_pinned;
    WindowRowStack *m_list;
    BoundedScroll *m_scroll;
    QList<WindowRow *> m_rows;
    // The windows the rows show, shared with the list they were read from, and the first whose
    // row has not come into view yet: those after it wait there, not in a copy.
    QList<AccessibleWindow> m_shown;
    qsizetype m_firstUnbuilt = 0;
    // Rows of windows that went, hidden, to be deleted a share at a time.
    QList<QPointer<WindowRow>> m_gone;
    qsizetype m_goneSinceTrim = 0;
    qsizetype m_deletedSinceTrim = 0;
    bool m_deleting = false;
};
