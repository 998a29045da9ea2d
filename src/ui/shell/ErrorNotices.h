#pragma once

#include <QObject>

class AppStore;
class MenuBarPanel;
class WidgetOpener;

// Makes sure the store's message reaches the user where they are: an open widget panel shows it
// at its foot and an open status panel under its header; when neither is on screen (an action
// from a dock tile or a menu, or a desktop without a status area) a desktop notification carries
// it, so that it never waits unseen in the status panel.
class ErrorNotices : public QObject
{
    Q_OBJECT

public:
    ErrorNotices(AppStore &store, const MenuBarPanel &statusPanel, const WidgetOpener &widgets,
                 QObject *parent = nullptr);

private:
    void follow();

    AppStore &m_store;
    const MenuBarPanel &m_statusPanel;
    const WidgetOpener &m_widgets;
};
