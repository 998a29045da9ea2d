#pragma once

#include <QColor>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPalette>
#include <utility>

// The dock's colours as it sends them to the web helper with each showing of the sign-in window,
// so that the window follows the dock's appearance: each colour group ("active", "inactive",
// "disabled") names its roles as Qt does ("Window", "PlaceholderText") with "#AARRGGBB" colours.
// Shared by both ends, header only, as the helper links none of the dock's layers.
namespace HelperColours {

inline constexpr std::pair<QPalette::ColorGroup, const char *> groups[] = {
    { QPalette::Active, "active" },
    { QPalette::Inactive, "inactive" },
    { QPalette::Disabled, "disabled" },
};

inline QJsonObject of(const QPalette &palette)
{
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    QJsonObject colours;
    for (const auto &[group, name] : groups) {
        QJsonObject roleColours;
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (const char *key = roles.valueToKey(role)) {
                roleColours.insert(QString::fromLatin1(key),
                                   palette.color(group, QPalette::ColorRole(role)).name(QColor::HexArgb));
            }
        }
        colours.insert(QString::fromLatin1(name), roleColours);
    }
    return colours;
}

// `palette` with the colours read from `colours`; a group, role or colour that cannot be read
// leaves that colour as it was.
inline QPalette applied(QPalette palette, const QJsonObject &colours)
{
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const auto &[group, name] : groups) {
        const QJsonObject roleColours = colours.value(QString::fromLatin1(name)).toObject();
        for (auto it = roleColours.begin(); it != roleColours.end(); ++it) {
            bool known = false;
            const int role = roles.keyToValue(it.key().toLatin1().constData(), &known);
            const QColor colour = QColor::fromString(it.value().toString());
            if (known && role >= 0 && role < QPalette::NColorRoles && colour.isValid()) {
                palette.setColor(group, QPalette::ColorRole(role), colour);
            }
        }
    }
    return palette;
}

} // namespace HelperColours
