#pragma once

#include "platform/dbus/PlasmaShellScripting.h"
#include "services/handover/DockPreferences.h"

#include <QList>
#include <QMap>

// The Plasma panels along the bottom edge, through plasmashell's desktop scripting. "autohide"
// true sets their hiding mode to "autohide", false or removed to "none". Plasma's panels have no
// show delay to set, so "autohide-delay" changes nothing. The shell applies a script at once, so
// there is nothing to restart.
class PlasmaDockPreferences : public DockPreferenceAccess
{
public:
    static constexpr const char *backendName = "plasma";

    // A panel by its containment id, with its hiding mode.
    struct Panel
    {
        qint64 id = 0;
        QString hiding;
        bool operator==(const Panel &) const = default;
    };

    explicit PlasmaDockPreferences(PlasmaShellScripting scripting = PlasmaShellScripting());

    QString backend() const override { return QLatin1String(backendName); }
    std::optional<QVariant> read(const QString &key) override;
    void write(const QString &key, const std::optional<QVariant> &value) override;
    bool synchronize() override;
    void restart() override { }
    bool dockRuns() override { return m_scripting.running(); }
    bool unanswered() const override { return m_scripting.unanswered(); }
    // {"panels": [{"id": 12, "hiding": "none"}, ...]}: each bottom panel's hiding mode.
    std::optional<QJsonObject> nativeValues() override;
    bool putBack(const QJsonObject &values) override;

    // The script that lists the bottom panels, and the one that gives panels their hiding modes:
    // the panels go in as a JSON literal, so no value can become code.
    static QString readScript();
    static QString writeScript(const QList<Panel> &panels);
    // The panels in what readScript() printed; nothing when it is not such a list.
    static std::optional<QList<Panel>> parsePanels(const QString &printed);

private:
    std::optional<QList<Panel>> bottomPanels() const;

    PlasmaShellScripting m_scripting;
    QMap<QString, std::optional<QVariant>> m_pending;
    // The panels the last snapshot or put-back named: later changes reach only those.
    std::optional<QList<qint64>> m_targets;
    QList<Panel> m_putBack;
};
