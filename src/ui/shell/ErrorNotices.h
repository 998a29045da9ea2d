#pragma once

#include <QObject>

class AppStore;
class StatusItem;
class WidgetOpener;

// Makes sure the store's message reaches the user: an open widget panel shows it at its foot, the
// status panel keeps it for the tray, and where neither is there to show it (no status area on
// this desktop, or its icon switched off) a desktop notification carries it.
class ErrorNotices : public QObject
{
    Q_OBJECT

public:
    ErrorNotices(AppStore &store, const StatusItem &status, const WidgetOpener &widgets,
                 QObject *parent = nullptr);

private:
    void follow();

    AppStore &m_store;
    const StatusItem &m_status;
    const WidgetOpener &m_widgets;
};
