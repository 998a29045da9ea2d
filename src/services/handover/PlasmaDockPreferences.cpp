/*
 * Reaches the bottom Plasma panels by running small scripts in the shell and reading back the JSON
 * they print. Changes are only staged by write() and putBack(); synchronize() merges them into one
 * hiding mode per panel id, sends a single script, then lists the panels again to see that the
 * modes took. The panel ids named by the last nativeValues() or putBack() outlive a synchronize()
 * and limit which panels a later "autohide" reaches. So a snapshot has to come before the first
 * write if panels added afterwards are to be left alone.
 */
#include "services/handover/PlasmaDockPreferences.h"

#include "services/ServicesLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString panelsMember = QStringLiteral("panels");
const QString idMember = QStringLiteral("id");
const QString hidingMember = QStringLiteral("hiding");

const QString autoHiding = QStringLiteral("autohide");
const QString noHiding = QStringLiteral("none");

// Whole numbers that a double carries exactly, as containment ids are.
constexpr double largestId = 9007199254740991.0;

QJsonArray toJson(const QList<PlasmaDockPreferences::Panel> &panels)
{
    QJsonArray array;
    for (const PlasmaDockPreferences::Panel &panel : panels) {
        array.append(QJsonObject { { idMember, panel.id }, { hidingMember, panel.hiding } });
    }
    return array;
}

// Reads both what the shell printed and what a recovery record holds. One bad entry refuses the
// whole list, so a caller never acts on part of it: an id of 12.5 fails because it becomes 12 as a
// whole number, and so does an entry with a third member. An empty array is a valid list.
std::optional<QList<PlasmaDockPreferences::Panel>> fromJson(const QJsonValue &value)
{
    if (!value.isArray()) {
        return std::nullopt;
    }
    QList<PlasmaDockPreferences::Panel> panels;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject object = item.toObject();
        const QJsonValue id = object.value(idMember);
        const QJsonValue hiding = object.value(hidingMember);
        if (!item.isObject() || object.size() != 2 || !id.isDouble() || !hiding.isString()) {
            return std::nullopt;
        }
        const double number = id.toDouble();
        if (number != double(qint64(number)) || number < 0 || number > largestId) {
            return std::nullopt;
        }
        panels.append({ qint64(number), hiding.toString() });
    }
    return panels;
}

} // namespace

PlasmaDockPreferences::PlasmaDockPreferences(PlasmaShellScripting scripting)
    : m_scripting(std::move(scripting))
{
}

QString PlasmaDockPreferences::readScript()
{
    return QStringLiteral("var found = [];\n"
                          "var all = panels();\n"
                          "for (var i = 0; i < all.length; ++i) {\n"
                          "    if (all[i].location === \"bottom\") {\n"
                          "        found.push({ id: all[i].id, hiding: all[i].hiding });\n"
                          "    }\n"
                          "}\n"
                          "print(JSON.stringify(found));\n");
}

QString PlasmaDockPreferences::writeScript(const QList<Panel> &panels)
{
    QString literal = QString::fromUtf8(QJsonDocument(toJson(panels)).toJson(QJsonDocument::Compact));
    // JSON lets these two stand raw in a string, older JavaScript ends a line at them.
    literal.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
    // A panel that is gone by the time the script runs is skipped, so the remaining ones still get
    // their modes.
    return QStringLiteral("var wanted = ") + literal
        + QStringLiteral(";\n"
                         "for (var i = 0; i < wanted.length; ++i) {\n"
                         "    var panel = panelById(wanted[i].id);\n"
                         "    if (panel) {\n"
                         "        panel.hiding = wanted[i].hiding;\n"
                         "    }\n"
                         "}\n");
}

std::optional<QList<PlasmaDockPreferences::Panel>> PlasmaDockPreferences::parsePanels(const QString &printed)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(printed.trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return fromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue());
}

std::optional<QList<PlasmaDockPreferences::Panel>> PlasmaDockPreferences::bottomPanels() const
{
    const std::optional<QString> printed = m_scripting.evaluate(readScript());
    if (!printed) {
        return std::nullopt;
    }
    std::optional<QList<Panel>> panels = parsePanels(*printed);
    if (!panels) {
        qCWarning(lcHandover) << "plasmashell listed its panels in an unknown form:" << *printed;
    }
    return panels;
}

std::optional<QVariant> PlasmaDockPreferences::read(const QString &key)
{
    // The delay therefore reads as unset, and a snapshot records it with the absent marker.
    if (key != autohideKey) {
        return std::nullopt;
    }
    const std::optional<QList<Panel>> panels = bottomPanels();
    if (!panels || panels->isEmpty()) {
        return std::nullopt;
    }
    // The first panel listed answers for all of them; where the panels differ, nativeValues()
    // keeps each one's own mode.
    return QVariant(panels->constFirst().hiding == autoHiding);
}

void PlasmaDockPreferences::write(const QString &key, const std::optional<QVariant> &value)
{
    m_pending.insert(key, value);
}

bool PlasmaDockPreferences::synchronize()
{
    // Both stages are emptied before anything can fail, so a failed call leaves nothing behind for
    // the next one and the caller has to stage its changes again.
    const QMap<QString, std::optional<QVariant>> pending = std::exchange(m_pending, {});
    const QList<Panel> putBack = std::exchange(m_putBack, {});
    QMap<qint64, QString> wanted;
    if (pending.contains(autohideKey)) {
        QList<qint64> targets;
        if (m_targets) {
            targets = *m_targets;
        } else {
            const std::optional<QList<Panel>> panels = bottomPanels();
            if (!panels) {
                return false;
            }
            for (const Panel &panel : *panels) {
                targets.append(panel.id);
            }
        }
        // A removed key and false both give "none"; only a value that converts to true gives
        // "autohide".
        const std::optional<QVariant> &value = pending.value(autohideKey);
        for (const qint64 id : targets) {
            wanted.insert(id, value && value->toBool() ? autoHiding : noHiding);
        }
    }
    // Inserted last, so a recorded mode wins over the key: with "autohide" true and panel 12 put
    // back as "none", panel 12 gets "none".
    for (const Panel &panel : putBack) {
        wanted.insert(panel.id, panel.hiding);
    }
    // Reached when only the delay was written or there is no panel to change; that counts as
    // success without running a script.
    if (wanted.isEmpty()) {
        return true;
    }
    QList<Panel> panels;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        panels.append({ it.key(), it.value() });
    }
    if (!m_scripting.evaluate(writeScript(panels))) {
        return false;
    }
    // The script passes over missing panels without a word, so its having run does not show which
    // modes are in place.
    const std::optional<QList<Panel>> after = bottomPanels();
    if (!after) {
        return false;
    }
    // A panel removed meanwhile has nothing left to put back; every other must show its mode.
    for (const Panel &panel : *after) {
        const auto it = wanted.constFind(panel.id);
        if (it != wanted.cend() && panel.hiding != *it) {
            qCWarning(lcHandover) << "Plasma panel" << panel.id << "did not take the hiding mode" << *it;
            return false;
        }
    }
    return true;
}

std::optional<QJsonObject> PlasmaDockPreferences::nativeValues()
{
    const std::optional<QList<Panel>> panels = bottomPanels();
    if (!panels) {
        return std::nullopt;
    }
    QList<qint64> targets;
    for (const Panel &panel : *panels) {
        targets.append(panel.id);
    }
    m_targets = targets;
    return QJsonObject { { panelsMember, toJson(*panels) } };
}

bool PlasmaDockPreferences::putBack(const QJsonObject &values)
{
    const std::optional<QList<Panel>> panels = fromJson(values.value(panelsMember));
    // Checked before anything is stored, so refused values leave the earlier stage and targets as
    // they were.
    if (values.size() != 1 || !panels) {
        return false;
    }
    QList<qint64> targets;
    for (const Panel &panel : *panels) {
        targets.append(panel.id);
    }
    m_putBack = *panels;
    m_targets = targets;
    return true;
}
