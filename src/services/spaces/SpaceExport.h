#pragma once

#include "model/configuration/DockConfiguration.h"
#include "model/spaces/Space.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The dock the user sees now, as a Space: the configuration's look, the widgets with their
// settings cleaned as an import would clean them, every text it carries (the name, the author,
// the titles and the settings) without the user's secrets, and up to eight pictures (the
// background first, then the custom icons of the apps the widgets open), each carried once as a
// PNG.
namespace SpaceExport {

// A stored picture's bytes by its id, or none.
using Image = std::function<std::optional<QByteArray>(const QString &id)>;
// The desktop-entry id of the application at a path, or none.
using Identifier = std::function<std::optional<QString>(const QString &path)>;

// Never fails: a picture that cannot be carried leaves its reference without value.
Space make(const QString &name, const std::optional<QString> &author, const DockConfiguration &configuration,
           const QList<DockWidget> &widgets, const Image &image, const Identifier &bundleIdentifier);

} // namespace SpaceExport
