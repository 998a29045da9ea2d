#include "model/spaces/Space.h"

#include "model/common/AtomicFile.h"
#include "model/common/JsonWriter.h"
#include "model/configuration/DockConfiguration.h"

#include <QJsonArray>

namespace {

template<typename T>
void insertOptional(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value) {
        object.insert(key, *value);
    }
}

} // namespace

QJsonObject SpaceAppearance::toJson() const
{
    QJsonObject object { { QStringLiteral("style"), style },
                         { QStringLiteral("monochrome"), monochrome },
                         { QStringLiteral("tiles"), tiles },
                         { QStringLiteral("scale"), scale },
                         { QStringLiteral("spacing"), spacing },
                         { QStringLiteral("position"), position },
                         { QStringLiteral("alignment"), alignment },
                         { QStringLiteral("edgeGap"), edgeGap },
                         { QStringLiteral("appIconStyle"), appIconStyle },
                         { QStringLiteral("backgroundBlur"), backgroundBlur },
                         { QStringLiteral("backgroundDim"), backgroundDim } };
    insertOptional(object, QStringLiteral("tileBorders"), tileBorders);
    insertOptional(object, QStringLiteral("backgroundImage"), backgroundImage);
    return object;
}

QJsonObject SpaceWidget::toJson() const
{
    QJsonObject settings;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        settings.insert(it.key(), it.value());
    }
    QJsonObject object { { QStringLiteral("kind"), kind },
                         { QStringLiteral("title"), title },
                         { QStringLiteral("options"), settings } };
    insertOptional(object, QStringLiteral("bundleIdentifier"), bundleIdentifier);
    insertOptional(object, QStringLiteral("iconImage"), iconImage);
    return object;
}

QJsonObject SpaceImage::toJson() const
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("data"), QString::fromLatin1(data.toBase64()) } };
}

QJsonObject Space::toJson() const
{
    QJsonArray widgetArray;
    for (const SpaceWidget &widget : widgets) {
        widgetArray.append(widget.toJson());
    }
    QJsonArray imageArray;
    for (const SpaceImage &image : images) {
        imageArray.append(image.toJson());
    }
    QJsonObject object { { QStringLiteral("format"), format },
                         { QStringLiteral("name"), name },
                         { QStringLiteral("appearance"), appearance.toJson() },
                         { QStringLiteral("widgets"), widgetArray },
                         { QStringLiteral("images"), imageArray } };
    insertOptional(object, QStringLiteral("author"), author);
    insertOptional(object, QStringLiteral("note"), note);
    return object;
}

Space Space::of(const QString &name, const std::optional<QString> &author,
                const DockConfiguration &configuration, const QList<DockWidget> &widgets)
{
    const DesktopOptions desktop = configuration.desktopOptions();
    Space space;
    space.name = name;
    space.author = author;
    space.appearance.style = configuration.style;
    space.appearance.monochrome = configuration.monochrome;
    space.appearance.tiles = configuration.tiles;
    space.appearance.tileBorders = configuration.tileBorders;
    space.appearance.scale = configuration.scale;
    space.appearance.spacing = configuration.spacing;
    space.appearance.position = configuration.position;
    space.appearance.alignment = configuration.alignment;
    space.appearance.edgeGap = configuration.edgeGap;
    space.appearance.appIconStyle = desktop.appIconStyle;
    space.appearance.backgroundBlur = desktop.backgroundBlur;
    space.appearance.backgroundDim = desktop.backgroundDim;
    for (const DockWidget &widget : widgets) {
        space.widgets.append(SpaceWidget { widget.kind, widget.title, {}, std::nullopt, std::nullopt });
    }
    return space;
}

namespace SpaceDocument {

void write(const Space &space, const QString &path)
{
    AtomicFile::write(path, JsonWriter::write(space.toJson()));
}

} // namespace SpaceDocument
