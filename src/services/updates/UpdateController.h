#pragma once

#include <QObject>
#include <QString>
#include <optional>

// Checks for, offers and installs new versions. Software updates come from the system's
// package manager on this platform until an update feed is configured, so the controller
// explains that and never checks on its own.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    explicit UpdateController(QObject *parent = nullptr);

    // Why updates are off, when they are.
    std::optional<QString> notice() const;
    bool canCheck() const { return false; }
    void check();

Q_SIGNALS:
    // A new version is about to replace this one: the store and the docks must shut down now.
    void replacementPending();
};
