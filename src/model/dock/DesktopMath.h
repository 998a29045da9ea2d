#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

// Pure display helpers shared by the dock window and the window service.
namespace DesktopMath {

// The displays that get a dock for the configuration's display choice.
QStringList selectedDisplays(const QString &choice, const QStringList &connected, const QStringList &attached,
                             const std::optional<QString> &fallback);

// Keeps a rectangle inside a bounding rectangle without changing its size where it fits.
QRectF clamp(const QRectF &rect, const QRectF &bounds);

} // namespace DesktopMath
