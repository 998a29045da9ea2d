#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Checks for, offers and installs new versions. Software updates come from the system's
// package manager on this platform until an update feed is configured, so the controller
// explains that and never checks on its own.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    // `prepareForReplacement` shuts the store and the dock down before a new version replaces
    // this one.
    explicit UpdateController(std::function<void()> prepareForReplacement, QObject *parent = nullptr);

    // Why updates are off, when they are.
    std::optional<QString> notice() const;
    bool canCheck() const { return false; }
    void check();

private:
    std::function<void()> m_prepareForReplacement;
};
