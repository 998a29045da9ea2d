/*
 * Supplies the one surface that shows the custom icon editor for a sample app: a factory builds
 * model and view for a given store and scheme, and the returned holder keeps the file picker alive
 * beside them.
 */
#include "ui/diagnostics/IconSurfaces.h"

#include "platform/FilePicker.h"
#include "ui/diagnostics/SurfaceHolder.h"
#include "ui/icons/CustomAppIconModel.h"
#include "ui/icons/CustomAppIconPicker.h"
#include "ui/theme/ThemeColor.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A render shows no panel.
class NoFilePicker : public FilePicker
{
public:
    // The callback is dropped uncalled, so a request ends here with no files chosen.
    void pick(const Request &, std::function<void(const QStringList &)>) override { }
};

} // namespace

QList<Chrome::Surface> IconSurfaces::surfaces()
{
    return { { u"app-icon"_s, 520, 420, false,
               [](AppStore &store, ColorScheme scheme) -> std::unique_ptr<QWidget> {
                   auto files = std::make_shared<NoFilePicker>();
                   auto *model = new CustomAppIconModel(store, *files, u"org.example.Notes"_s, u"Notes"_s,
                                                        Theme::appIcon());
                   auto *view = new CustomAppIconPicker(*model);
                   // Parenting ties the model's lifetime to the view that was built on a reference
                   // to it.
                   model->setParent(view);
                   view->setPalette(Theme::palette(scheme));
                   // The picker goes with the window, after the model that asks it.
                   return std::make_unique<SurfaceHolder>(view, [files] {});
               } } };
}
