#pragma once

#include <QObject>
#include <QRect>
#include <memory>
#include <utility>
#include <qcoro/qcorotask.h>

class AppStore;
class DockController;
class NoticeWindow;
class ShellWindows;
class WidgetOpener;

// Makes sure the store's message reaches the user where they are: an open widget panel shows it
// at its foot and an open settings window in its alert; when neither is on screen (an action from
// the status panel, a dock tile or a menu, or a desktop without a status area) a desktop
// notification carries it, and where no notification service takes it, a notice of the
// program's own by the dock.
class ErrorNotices : public QObject
{
    Q_OBJECT

public:
    // `docks`: where the notice stands; without them it stands over the bottom of the screen.
    ErrorNotices(AppStore &store, const ShellWindows &windows, const WidgetOpener &widgets,
                 const DockController *docks = nullptr, QObject *parent = nullptr);
    ~ErrorNotices() override;

    // The notice of the program's own, once it was needed.
    NoticeWindow *notice() const { return m_notice.get(); }

private:
    void follow();
    // A panel or window on screen shows the message itself.
    bool isShownInAPanel() const;
    QCoro::Task<> tell(QString message);
    void showNotice(const QString &message);
    // Where the notice stands: over the middle of a dock in view (under it for a dock at the top
    // of its screen), otherwise over the bottom of the screen. The rectangle and whether below.
    std::pair<QRect, bool> noticeAnchor() const;

    AppStore &m_store;
    const ShellWindows &m_windows;
    const WidgetOpener &m_widgets;
    const DockController *m_docks;
    std::unique_ptr<NoticeWindow> m_notice;
};
