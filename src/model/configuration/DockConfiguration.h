#pragma once

#include "model/configuration/DesktopOptions.h"
#include "model/configuration/DockProfile.h"
#include "model/configuration/TodoItem.h"
#include "model/dock/DockLayout.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// The whole persisted configuration: profiles of widgets, the dock's look and placement,
// feature switches, to-dos, the shelf and the desktop options. A plain value, copied freely;
// the store holds the one live copy.
struct DockConfiguration
{
    // Limits that validation keeps and every operation respects.
    static constexpr qsizetype maximumProfiles = 20;
    static constexpr qsizetype maximumWidgets = 150;
    static constexpr qsizetype maximumClipboard = 30;
    static constexpr qsizetype maximumShelf = 500;
    // The dock's scale factor and the points between widgets are kept within these.
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 1.6;
    static constexpr double maximumSpacing = 24;
    // Largest configuration file read, the program's own or one imported: every limit above
    // filled with long texts and options fits many times over.
    static constexpr qint64 maximumFileBytes = 16'777'216;

    // The default configuration: one new "Everyday" profile, layout fixed, display "main".
    DockConfiguration();

    qint64 schema = 1;
    QList<DockProfile> profiles;
    std::optional<QUuid> activeProfileID;
    bool onboardingComplete = false;
    double scale = 1.0;
    double spacing = 7.0;
    QString style = QStringLiteral("darkGlass");
    bool tiles = true;
    std::optional<bool> tileBorders;
    bool monochrome = false;
    QString appAppearance = QStringLiteral("dark");
    QString overflow = QStringLiteral("scroll");
    DockLayout layout = DockLayout::fixed;
    QString position = QStringLiteral("bottom");
    QString alignment = QStringLiteral("center");
    double edgeGap = 8.0;
    QString display = QStringLiteral("main");
    QMap<QString, QList<double>> floatingPositions;
    bool liveApps = false;
    bool foldersInFinder = false;
    bool launchAtLogin = false;
    bool clipboardEnabled = false;
    bool notificationsEnabled = false;
    std::optional<QString> rememberedMediaSource;
    std::optional<QStringList> nativeConnections;
    std::optional<QString> temperatureUnit;
    bool fahrenheit = false;
    QList<TodoItem> todos;
    QStringList shelf;
    QStringList clipboard;
    QString screenshotFolder;
    std::optional<DesktopOptions> desktop;

    bool operator==(const DockConfiguration &) const = default;

    // `desktop`, or the defaults when the configuration has none.
    const DesktopOptions &desktopOptions() const;
    void setDesktopOptions(const DesktopOptions &options) { desktop = options; }

    // Checks the hard rules and repairs what can be repaired; throws DomainError with one
    // fixed sentence on the first broken rule.
    void validate();
    // Checks one widget as validation would, in a configuration of its own; returns it as
    // validation leaves it (an old kind migrated) or throws DomainError.
    static DockWidget validateWidget(const DockWidget &widget);
    // Whether an option's key and value pass validation on any widget: not a refused key, and a
    // number where the key holds one.
    static bool optionPassesValidation(const QString &key, const QString &value);

    // Position of the active profile; 0 when it is absent or unknown.
    int activeIndex() const;
    bool weatherUsesFahrenheit() const;

    // Strict reading of config.json; throws DecodingError and never hands out a partial value.
    static DockConfiguration fromJson(const QByteArray &bytes);
    static DockConfiguration fromJsonObject(const QJsonObject &object);
    // Every field; the optional ones only when present.
    QJsonObject toJson() const;
    // The object of toJson(), written straight into the stream.
    void writeJson(JsonWriter::Stream &out) const;

    // Whether the user's locale measures in the US system.
    static bool localeUsesUSMeasurement();

private:
    struct Empty
    { };
    explicit DockConfiguration(Empty) { }
};
