#pragma once

#include "platform/ColorSchemePreference.h"
#include "services/connection/RemoteValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class AppStore;
class QWidget;

// The pictures of the evidence run: the onboarding steps, every settings section, the status
// panel, the library and each of its categories, the dock, the panels of a fixed set of kinds,
// the panels and editors of connected services and three made-up service values, drawn one
// after another from one store in a fixed order.
namespace Diagnostics {

// Draws one picture and answers with its result line; by default Diagnostics::render into the
// output folder.
using Renderer = std::function<QString(QWidget &view, const QString &name, double width, double height,
                                       ColorScheme scheme)>;

// The result lines of the seven core renders and of all the others, in the order made.
struct EvidenceLines
{
    QStringList core;
    QStringList additional;
};

// Renders each picture through Diagnostics::render into `folder`.
Renderer rendererInto(const QString &folder);

// Makes every render in order. The store keeps what the sequence did to it: one widget more per
// panel and service kind in its active profile, and the monochrome app icons with reduced
// transparency.
EvidenceLines renderEvidence(AppStore &store, const Renderer &render);

namespace Evidence {

// The kinds whose panel is drawn, in order.
const QStringList &panelKinds();
// The connected-service kinds whose panel, and editor where they have one, are drawn.
const QStringList &serviceKinds();
bool drawsEditor(const QString &kind);

// The made-up service values by key, in order: "quota", "commerce", "notifications". `now` is
// their time of reading.
QList<std::pair<QString, RemoteValue>> fixtures(const QDateTime &now);

} // namespace Evidence

} // namespace Diagnostics
