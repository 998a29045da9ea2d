#pragma once

#include "model/DockWidget.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// Sets the desktop picture for the wallpaper widgets and rotates their lists. Main thread only.
class WallpaperService : public QObject
{
    Q_OBJECT

public:
    // Starts nothing; the error text is empty.
    explicit WallpaperService(QObject *parent = nullptr);

    // The last failure to apply a picture; empty when there is none.
    const QString &error() const { return m_error; }

    // The minute's work over the displayed widgets: returns the widgets whose rotation moved on,
    // for the store to write back. The desktop picture cannot be set yet, so none moves.
    QList<DockWidget> tick(const QList<DockWidget> &widgets, const QDateTime &now);

Q_SIGNALS:
    void changed();

private:
    QString m_error;
};
