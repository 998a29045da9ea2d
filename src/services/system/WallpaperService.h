#pragma once

#include "model/configuration/DockWidget.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class Clock;
class DesktopPictureSetter;

// Sets the desktop picture for the wallpaper widgets and rotates their lists. The rotation's
// state lives in the widget's options, which the store writes when applied() reports a new
// picture. Main thread only.
class WallpaperService : public QObject
{
    Q_OBJECT

public:
    // A connected display as the picture's targets know it.
    struct Screen
    {
        // The identifier the "wallpaperDisplay" option holds.
        QString id;
        // The name the desktop knows the output by.
        QString output;
    };
    using ScreenSource = std::function<QList<Screen>()>;

    // The running desktop's setter and the application's screens.
    explicit WallpaperService(Clock &clock, QObject *parent = nullptr);
    WallpaperService(std::unique_ptr<DesktopPictureSetter> setter, ScreenSource screens, Clock &clock,
                     QObject *parent = nullptr);
    ~WallpaperService() override;

    // The last failure to apply a picture; empty after a success.
    const QString &error() const { return m_error; }
    // A picture is being set.
    bool isApplying() const { return m_applying; }

    // Sets the picture after the widget's current one (next) or its first available picture on
    // the widget's displays. Only images that can be read count as available. The outcome is
    // published later: applied() or a new error(). Ignored while another picture is being set.
    void apply(const DockWidget &widget, bool next = true);
    // The minute's rotation check over the active profile's widgets: the first wallpaper widget
    // with rotation on changes its picture once its period has passed at now.
    void tick(const QList<DockWidget> &widgets, const QDateTime &now);

    // The application's screens in the system's order.
    static QList<Screen> systemScreens();

Q_SIGNALS:
    void changed();
    // The widget now shows path, set at the instant written as changedAt.
    void applied(const QUuid &widget, const QString &path, const QString &changedAt);

private:
    QCoro::Task<> set(QUuid widget, QString path, QList<QString> outputs);
    void fail(const QString &message);

    std::unique_ptr<DesktopPictureSetter> m_setter;
    ScreenSource m_screens;
    Clock &m_clock;
    QString m_error;
    bool m_applying = false;
};
