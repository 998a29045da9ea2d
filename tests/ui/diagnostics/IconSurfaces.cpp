#include "ui/diagnostics/IconSurfaces.h"

#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/FolderIconSetter.h"
#include "services/icons/FolderArtwork.h"
#include "services/icons/FolderIconDelivery.h"
#include "services/icons/FolderIconModel.h"
#include "ui/diagnostics/SurfaceHolder.h"
#include "ui/icons/CustomAppIconModel.h"
#include "ui/icons/CustomAppIconPicker.h"
#include "ui/icons/FolderIconArtworkView.h"
#include "ui/icons/FolderIconPicker.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/theme/ThemeColor.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QSize>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A render shows no panel.
class NoFilePicker : public FilePicker
{
public:
    void pick(const Request &, std::function<void(const QStringList &)>) override { }
};

// What the folder icons window works with in a render: the shipped library, and a data folder
// and download cache of its own that go with the render.
struct FolderIconRenderParts
{
    QTemporaryDir folder;
    QNetworkAccessManager network;
    NoFilePicker files;
    FolderIconDelivery delivery { folder.filePath(u"cache"_s), FolderIconDelivery::defaultOrigin(),
                                  Clock::system(), network };
    FolderArtwork artwork { FolderArtwork::shippedLibrary(), delivery };
    std::unique_ptr<FolderIconSetter> setter = FolderIconSetter::forCurrentDesktop();
};

// The Folder Icons window as it is drawn.
constexpr QSize folderIconsSize(980, 680);

// The pictures of the window's presets load when their views show and are decoded off the main
// thread. The window is shown where no screen shows it and given a few seconds at most for the
// shipped pictures, so that the render has them and not the grey stand-ins.
void showWithArtwork(QWidget &window, const QSize &size)
{
    using namespace std::chrono_literals;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(size);
    window.show();
    const auto loading = [&window] {
        const QList<FolderIconArtworkView *> views = window.findChildren<FolderIconArtworkView *>();
        return std::any_of(views.cbegin(), views.cend(), [](const FolderIconArtworkView *view) {
            return view->isVisible()
                && (view->content() == FolderIconArtworkView::Content::placeholder
                    || view->content() == FolderIconArtworkView::Content::spinner);
        });
    };
    const QDeadlineTimer deadline(5s);
    while (loading() && !deadline.hasExpired()) {
        QEventLoop pause;
        QTimer::singleShot(10ms, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

} // namespace

QList<Chrome::Surface> IconSurfaces::surfaces()
{
    return { { u"app-icon"_s, 520, 420, false,
               [](AppStore &store, ColorScheme scheme) -> std::unique_ptr<QWidget> {
                   auto files = std::make_shared<NoFilePicker>();
                   auto *model = new CustomAppIconModel(store, *files, u"org.example.Notes"_s, u"Notes"_s,
                                                        Theme::appIcon());
                   auto *view = new CustomAppIconPicker(*model);
                   model->setParent(view);
                   view->setPalette(Theme::palette(scheme));
                   // The picker goes with the window, after the model that asks it.
                   return std::make_unique<SurfaceHolder>(view, [files] {});
               } },
             { u"folder-icons"_s, folderIconsSize.width(), folderIconsSize.height(), true,
               [](AppStore &, ColorScheme scheme) -> std::unique_ptr<QWidget> {
                   auto parts = std::make_shared<FolderIconRenderParts>();
                   auto *model
                       = new FolderIconModel({ parts->folder.path(), FolderArtwork::shippedLibrary(),
                                               QString(), parts->artwork, *parts->setter, parts->files });
                   auto *view = new FolderIconPicker(*model, parts->delivery, parts->artwork);
                   model->setParent(view);
                   view->setPalette(Theme::palette(scheme));
                   // Artwork still being decoded reads the parts: they go once it is done.
                   auto holder
                       = std::make_unique<SurfaceHolder>(view, [parts] { PanelWork::pool().waitForDone(); });
                   showWithArtwork(*holder, folderIconsSize);
                   return holder;
               } } };
}
