/*
 * Builds a Space from the current configuration and its widgets. Texts and options are cleaned on
 * the way in, while one picture collector serves the background and then the widgets' icons in
 * widget order. The Space refers to pictures by id, and the collector's list is copied into it
 * last, once every reference has been settled.
 */
#include "services/spaces/SpaceExport.h"

#include "model/configuration/WidgetOption.h"
#include "model/spaces/SpaceSharing.h"
#include "services/spaces/SpaceImport.h"

#include <QSet>

namespace {

// The pictures carried so far, each once, at most the import's limit.
class Pictures
{
public:
    explicit Pictures(const SpaceExport::Image &image)
        : m_image(image)
    {
    }

    // Returns the id to store as a reference, or none when the picture could not be taken, so a
    // reference is handed out only for a picture that is in the list.
    std::optional<QString> carry(const QString &id)
    {
        if (id.isEmpty()) {
            return std::nullopt;
        }
        // This comes before the limit check, so a repeated id costs no slot. With the list full, a
        // widget sharing an icon already carried still gets its id, while a new id gets none.
        if (m_carried.contains(id)) {
            return id;
        }
        if (m_images.size() >= SpaceImport::maximumPictures) {
            return std::nullopt;
        }
        const std::optional<QByteArray> bytes = m_image(id);
        if (!bytes) {
            return std::nullopt;
        }
        // Goes through the import's own re-encoding, so what is carried is a PNG whatever format
        // was stored.
        const std::optional<QByteArray> png = SpaceImport::reencode(*bytes);
        if (!png) {
            return std::nullopt;
        }
        // Recorded only after every step succeeded: a picture that fails uses up no slot, and is
        // tried again if another widget names it.
        m_carried.insert(id);
        m_images.append({ id, QString::fromLatin1(png->toBase64()) });
        return id;
    }

    QList<SpaceImage> images() const { return m_images; }

private:
    // A reference, not a copy: the function given to the constructor must outlive this object.
    const SpaceExport::Image &m_image;
    QSet<QString> m_carried;
    QList<SpaceImage> m_images;
};

} // namespace

namespace SpaceExport {

Space make(const QString &name, const std::optional<QString> &author, const DockConfiguration &configuration,
           const QList<DockWidget> &widgets, const Image &image, const Identifier &bundleIdentifier)
{
    const DesktopOptions &desktop = configuration.desktopOptions();
    Pictures pictures(image);

    Space space;
    space.format = Space::currentFormat;
    // Every text the file carries is the user's own and may hold a secret as any setting may.
    space.name = SpaceSharing::withoutSecrets(name);
    if (author) {
        space.author = SpaceSharing::withoutSecrets(*author);
    }
    SpaceAppearance &look = space.appearance;
    look.style = configuration.style;
    look.monochrome = configuration.monochrome;
    look.tiles = configuration.tiles;
    look.tileBorders = configuration.tileBorders;
    look.scale = configuration.scale;
    look.spacing = configuration.spacing;
    look.position = configuration.position;
    look.alignment = configuration.alignment;
    look.edgeGap = configuration.edgeGap;
    look.appIconStyle = desktop.appIconStyle;
    look.backgroundBlur = desktop.backgroundBlur;
    look.backgroundDim = desktop.backgroundDim;
    // The background is carried before any icon.
    look.backgroundImage = pictures.carry(desktop.backgroundImage);

    for (const DockWidget &widget : widgets) {
        SpaceWidget carried;
        carried.kind = widget.kind;
        carried.title = SpaceSharing::withoutSecrets(widget.title);
        carried.options = SpaceImport::sanitise(SpaceSharing::withoutSecrets(widget.options));
        // Read from the widget's original options, so the cleaning above has no say in which
        // application is looked up.
        const QString path = widget.options.value(WidgetOption::path);
        if (!path.isEmpty()) {
            carried.bundleIdentifier = bundleIdentifier(path);
        }
        // Custom icons are keyed by desktop-entry id, so a widget without one carries no icon.
        if (carried.bundleIdentifier) {
            const auto icon = desktop.customAppIcons.constFind(*carried.bundleIdentifier);
            if (icon != desktop.customAppIcons.cend()) {
                carried.iconImage = pictures.carry(*icon);
            }
        }
        space.widgets.append(std::move(carried));
    }
    space.images = pictures.images();
    return space;
}

} // namespace SpaceExport
