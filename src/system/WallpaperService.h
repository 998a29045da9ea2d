#pragma once

#include <QObject>
#include <QString>

class AppStore;

// Sets the desktop picture for the wallpaper widgets and rotates their lists. Main thread only.
class WallpaperService : public QObject
{
    Q_OBJECT

public:
    // Starts nothing; the error text is empty.
    explicit WallpaperService(QObject *parent = nullptr);

    // The last failure to apply a picture; empty when there is none.
    const QString &error() const { return m_error; }

    // Called by the store's minute work. The desktop picture cannot be set yet, so no widget's
    // list is rotated and nothing is written back.
    void tick(AppStore &store);

Q_SIGNALS:
    void changed();

private:
    QString m_error;
};
