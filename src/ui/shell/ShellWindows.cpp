/*
 * Makes the shell's windows when they are first asked for, places them on the screen's free area
 * and brings them to the front. Closing one only hides it, and the next request shows it again;
 * the widget editor and the app icon window are instead made anew for each request. makeWindow
 * builds them all but the library, which has no frame and is put together by itself. Each window
 * gets a ScreenFit that asks for the dock frames whenever it fits. The library and the widget
 * editor are also watched, and their visibility is summed up in one flag whose changes are
 * signalled.
 */
#include "ui/shell/ShellWindows.h"

#include "model/common/DisplayText.h"
#include "model/settings/OnboardingMetrics.h"
#include "model/settings/SettingsMetrics.h"
#include "model/shell/ShellPlacement.h"
#include "model/spaces/Space.h"
#include "model/spaces/SpacePreview.h"
#include "model/spaces/SpaceSharing.h"
#include "platform/FilePicker.h"
#include "platform/FolderIconSetter.h"
#include "platform/Opener.h"
#include "platform/files/DesktopEntry.h"
#include "services/handover/DockHandOver.h"
#include "services/icons/AppIdentity.h"
#include "services/icons/FolderArtwork.h"
#include "services/icons/FolderIconDelivery.h"
#include "services/icons/FolderIconModel.h"
#include "services/icons/FolderIdentities.h"
#include "services/icons/NativeIconCache.h"
#include "services/spaces/SpaceImportModel.h"
#include "store/AppStore.h"
#include "ui/editor/WidgetEditor.h"
#include "ui/icons/CustomAppIconModel.h"
#include "ui/icons/CustomAppIconPicker.h"
#include "ui/icons/FolderIconGrid.h"
#include "ui/icons/FolderIconPicker.h"
#include "ui/library/WidgetLibraryView.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/settings/OnboardingView.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/ResizeEdges.h"
#include "ui/shell/ScreenFit.h"
#include "ui/shell/WindowFront.h"
#include "ui/spaces/SpaceImportView.h"
#include "ui/theme/RoundedWindowShape.h"
#include "ui/theme/ThemeColor.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

const QSize settingsSize(SettingsMetrics::contentWidth, SettingsMetrics::contentHeight);
const QSize onboardingSize(OnboardingMetrics::width, OnboardingMetrics::height);
const QSize librarySize(820, 620);
// As wide as librarySize, so the user can make the library lower than it opens, down to 448, but
// not narrower.
const QSize libraryMinimum(820, 448);
const QSize folderIconsSize(980, 680);
const QSize appIconSize(520, 420);

// Centred on the free area of the screen the window is on, kept inside that area.
void centre(QWidget *window)
{
    ScreenFit *fit = ScreenFit::of(window);
    const QRect area = fit ? fit->freeArea() : QRect();
    // An area that is not empty also means that there is a ScreenFit, so it is used below without
    // another check.
    if (!area.isEmpty()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(area.center());
        // Giving an origin makes fit() start from the size the window wants, not from the one it
        // has now.
        fit->fit(frame.topLeft());
    }
}

// The app as its desktop entry names it, or by the entry's id when it gives no name; `shown`,
// the dock's name for it, only when the entry cannot be read.
QString appName(const QString &path, const QString &shown)
{
    if (Opener::isDesktopEntry(path)) {
        if (const std::optional<DesktopEntry> entry = DesktopEntry::read(path)) {
            return DisplayText::clipped(entry->name().isEmpty() ? DesktopEntry::idForPath(path)
                                                                : entry->name());
        }
    }
    // Also the answer for a path that is no desktop entry.
    return shown;
}

// The content of a window made by makeWindow, replaced.
void setContent(QWidget *window, QWidget *content)
{
    // The old content goes with it.
    window->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly)->setWidget(content);
}

} // namespace

// What the folder icon model and its picker work with. The order of the members matters: the
// delivery is built with the network and the artwork with the delivery, and destruction runs the
// other way round.
struct ShellWindows::FolderIconParts
{
    QNetworkAccessManager network;
    FolderIconDelivery delivery { FolderIconDelivery::defaultCacheFolder(),
                                  FolderIconDelivery::defaultOrigin(), Clock::system(), network };
    FolderArtwork artwork { FolderArtwork::shippedLibrary(), delivery };
    std::unique_ptr<FolderIconSetter> setter = FolderIconSetter::forCurrentDesktop();
};

ShellWindows::ShellWindows(AppStore &store, FilePicker &files, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_files(files)
{
}

ShellWindows::~ShellWindows()
{
    // Going with the application: nobody is told of the windows closing now.
    blockSignals(true);
    // The windows have no parent, so they are deleted here, while the Space model and the folder
    // icon parts that their views refer to still exist. A window that was never opened is null,
    // and deleting it does nothing.
    for (QWidget *window : { m_settings.data(), m_onboarding.data(), m_library.data(), m_folderIcons.data(),
                             m_editor.data(), m_appIcon.data(), m_spaces.data() }) {
        delete window;
    }
    // Artwork still being decoded for the folder icons window reads the parts about to go.
    if (m_folderIconParts) {
        PanelWork::pool().waitForDone();
    }
}

// Read when a settings view is made: a view already made keeps the pointer it was given.
void ShellWindows::setDockHandOver(DockHandOver *handOver)
{
    m_handOver = handOver;
}

// Windows already made use the new function too, from their next fit on, because they ask through
// dockFrames(). keepClearOfDocks() applies it to the visible ones at once.
void ShellWindows::setDockFrames(std::function<QList<QRect>()> frames)
{
    m_dockFrames = std::move(frames);
}

void ShellWindows::keepClearOfDocks()
{
    for (QWidget *window : { m_settings.data(), m_onboarding.data(), m_library.data(), m_folderIcons.data(),
                             m_editor.data(), m_appIcon.data(), m_spaces.data() }) {
        ScreenFit *fit = ScreenFit::of(window);
        // A window never opened has no ScreenFit. A hidden one is left alone, since its ScreenFit
        // fits it when it is shown.
        if (fit && window->isVisible()) {
            fit->fit();
        }
    }
}

QList<QRect> ShellWindows::dockFrames() const
{
    // Without a function the windows are fitted as if there were no docks.
    return m_dockFrames ? m_dockFrames() : QList<QRect>();
}

void ShellWindows::setReduceMotion(bool reduceMotion)
{
    // Kept for the views made later; those that exist already are told below.
    m_reduceMotion = reduceMotion;
    if (m_onboarding) {
        if (auto *view = m_onboarding->findChild<OnboardingView *>()) {
            view->setReduceMotion(reduceMotion);
        }
    }
    if (m_folderIcons) {
        if (auto *picker = m_folderIcons->findChild<FolderIconPicker *>()) {
            picker->grid()->setReduceMotion(reduceMotion);
        }
    }
}

// Taken up by windows made from now on; one that exists keeps the actions it was made with.
void ShellWindows::setActions(const QList<QAction *> &actions)
{
    m_actions = actions;
}

// Returns a hidden window without a parent, which the caller has to keep in one of the members
// that the destructor deletes. The window owns the content through its scroll area. When not
// `resizable`, the window's size is fixed at `size`, or less where the screen has less room.
QWidget *ShellWindows::makeWindow(QWidget *content, const QString &title, const QSize &size, bool resizable)
{
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(title);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // On a screen with less room than the window wants, the window is made smaller and its
    // content scrolls; with room enough no scroll bar shows.
    auto *scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // The content fills a larger window, and scroll bars come only once the window is smaller than
    // the content's minimum.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    window->addActions(m_actions);
    if (!resizable) {
        // Titled and closable only: a window of one size is neither maximised nor minimised (the
        // window manager is told, since openbox offers both for a fixed size too).
        window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    }
    // Owned by the window, so it is not stored here.
    new ScreenFit(*window, size, !resizable, true, [this] { return dockFrames(); });
    // Has to come after the ScreenFit, which centre() looks for among the window's children;
    // without one the window would not be moved.
    centre(window);
    return window;
}

void ShellWindows::showSettings(const std::optional<QString> &section)
{
    // Used for the first view and for each replacement, so that both have the same connections.
    const auto makeView = [this](const QString &at) {
        auto *view = new SettingsView(m_store, at, m_handOver);
        connect(view, &SettingsView::addWidgetsRequested, this, &ShellWindows::showLibrary);
        connect(view, &SettingsView::editWidgetRequested, this, &ShellWindows::editWidget);
        connect(view, &SettingsView::replaySetupRequested, this, &ShellWindows::showOnboarding);
        return view;
    };
    if (!m_settings) {
        m_settings = makeWindow(makeView(QStringLiteral("General")), QStringLiteral("Halvorn Settings"),
                                settingsSize, true);
    }
    // Without a section, a window that exists keeps its view as the user left it.
    if (section) {
        // A fresh view at that section; what the previous one held is dropped.
        setContent(m_settings, makeView(*section));
    }
    WindowFront::bring(m_settings);
}

void ShellWindows::showOnboarding()
{
    if (!m_onboarding) {
        auto *view = new OnboardingView(m_store, 0);
        view->setReduceMotion(m_reduceMotion);
        m_onboarding = makeWindow(view, QStringLiteral("Welcome to Halvorn"), onboardingSize, false);
        connect(view, &OnboardingView::finish, this, [this] {
            // Closed before the signal goes out, so whoever handles onboardingFinished finds the
            // window hidden.
            if (m_onboarding) {
                m_onboarding->close();
            }
            Q_EMIT onboardingFinished();
        });
        connect(view, &OnboardingView::dockWanted, this, &ShellWindows::onboardingWantsDocks);
    }
    QScreen *screen = m_onboarding->screen() ? m_onboarding->screen() : QGuiApplication::primaryScreen();
    ScreenFit *fit = ScreenFit::of(m_onboarding);
    if (screen && fit) {
        // Takes the place of makeWindow's centring, and does so at every call: a window the user
        // had moved goes back to its place, then is kept clear of the docks.
        fit->fit(ShellPlacement::onboarding(screen->availableGeometry(), m_onboarding->frameGeometry().size())
                     .toPoint());
    }
    WindowFront::bring(m_onboarding);
}

void ShellWindows::showLibrary()
{
    if (!m_library) {
        auto *view = new WidgetLibraryView(m_store, &m_files);
        // No title bar: the view draws the whole window and can be dragged by its background;
        // its edges and corners resize it.
        auto *window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        // Has to be set before the native window is created. It leaves what lies outside the
        // view's rounded corners see-through.
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->setWindowTitle(QStringLiteral("Widgets"));
        RoundedWindowShape::follow(window, WidgetLibraryView::cornerRadius,
                                   RoundedWindowShape::Corners::continuous);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window->addActions(m_actions);
        watch(window);
        // Set before centre() fits the window, because fit() takes it as the least size to shrink
        // to. On a free area 500 high the library can become 500 high; on one 400 high it stops at
        // 448, or earlier if its view needs more.
        window->setMinimumSize(libraryMinimum);
        // The user can resize it, and its content is in no scroll area of the window, so no room
        // is added for a scroll bar.
        new ScreenFit(*window, librarySize, false, false, [this] { return dockFrames(); });
        centre(window);
        connect(view, &WidgetLibraryView::closeRequested, window, &QWidget::close);
        ResizeEdges::follow(window);
        m_library = window;
    }
    WindowFront::bring(m_library);
}

void ShellWindows::showFolderIcons()
{
    if (!m_folderIcons) {
        // Made before the model and the picker, which are given references to its members, and
        // kept until this object goes.
        m_folderIconParts = std::make_unique<FolderIconParts>();
        FolderIconParts &parts = *m_folderIconParts;
        // Has no parent yet, as its window does not exist. A QObject deletes its children in the
        // order they were added, so a model adopted after makeWindow outlives the scroll area and
        // the picker in it.
        auto *model = new FolderIconModel(
            { AppStore::defaultStorageDirectory(), FolderArtwork::shippedLibrary(),
              FolderIdentities::defaultVolumeFolder(), parts.artwork, *parts.setter, m_files });
        auto *picker = new FolderIconPicker(*model, parts.delivery, parts.artwork);
        picker->grid()->setReduceMotion(m_reduceMotion);
        m_folderIcons = makeWindow(picker, QStringLiteral("Folder Icons"), folderIconsSize, true);
        // Goes with the window, after the view that shows it.
        model->setParent(m_folderIcons);
    }
    WindowFront::bring(m_folderIcons);
}

void ShellWindows::editWidget(const DockWidget &widget)
{
    Q_EMIT editorOpening();
    // One editor at a time. close() takes the old window off the screen at once, while
    // deleteLater() leaves its deletion to the event loop, so a handler of that window still
    // running can finish. If no other watched window is on screen, listeners hear
    // activePanelChanged(false) here and true once the new one shows.
    if (m_editor) {
        m_editor->close();
        m_editor->deleteLater();
    }
    auto *editor = new WidgetEditor(m_store, widget, &m_files);
    // As large as the editor's content, which is taller for a widget with a connection.
    QWidget *window = makeWindow(editor, QStringLiteral("Edit Widget"), editor->sizeHint(), false);
    connect(editor, &WidgetEditor::closeRequested, window, &QWidget::close);
    m_editor = window;
    // Before the window is shown, so that its Show event is seen.
    watch(window);
    WindowFront::bring(window);
}

void ShellWindows::editAppIcon(const QString &path, const QString &name)
{
    const QString identity = AppIdentity::of(path);
    // An app without an identity opens nothing, and an open editor is not announced or replaced.
    if (identity.isEmpty()) {
        return;
    }
    Q_EMIT editorOpening();
    if (m_appIcon) {
        m_appIcon->close();
        m_appIcon->deleteLater();
    }
    // Belongs to this one app, so another app needs a new model and a new window.
    auto *model = new CustomAppIconModel(m_store, m_files, identity, appName(path, name),
                                         NativeIconCache::shared().iconForFile(path));
    m_appIcon = makeWindow(new CustomAppIconPicker(*model), QStringLiteral("App Icon"), appIconSize, false);
    // Goes with the window, after the view that shows it.
    model->setParent(m_appIcon);
    WindowFront::bring(m_appIcon);
}

void ShellWindows::showSpaces()
{
    // Held here and not by the window, because openFiles() reads into it directly.
    if (!m_spaceModel) {
        m_spaceModel = std::make_unique<SpaceImportModel>(
            m_files, [&store = m_store](const SpacePreview &preview) { return store.applySpace(preview); });
    }
    if (!m_spaces) {
        m_spaces = makeWindow(new SpaceImportView(*m_spaceModel), QStringLiteral("Spaces"),
                              QSize(SpaceImportView::contentWidth, SpaceImportView::contentHeight), false);
    }
    WindowFront::bring(m_spaces);
}

void ShellWindows::exportSpace()
{
    // The file is named as the Space it holds, without the secrets its name leaves out: a file's
    // name travels with it.
    const QString profile = SpaceSharing::withoutSecrets(m_store.profile().name).trimmed();
    FilePicker::Request request;
    request.save = true;
    // A name that is empty or only blanks once its secrets are taken out becomes "My Dock".
    request.suggestedName
        = (profile.isEmpty() ? QStringLiteral("My Dock") : profile) + QLatin1Char('.') + Space::extension();
    request.kind = QStringLiteral("Halvorn Space");
    request.title = QStringLiteral("Save This Dock as a Space");
    request.message = QStringLiteral(
        "A Space carries how the dock looks. It carries no files, no clipboard history and no accounts.");
    // The answer may come after the store has gone, so the store is held by a QPointer and checked
    // first. An empty list means that no file was chosen.
    m_files.pick(request, [store = QPointer<AppStore>(&m_store)](const QStringList &paths) {
        if (!store || paths.isEmpty()) {
            return;
        }
        // The Space is made now, from the dock as it is when the file is chosen, not as it was
        // when the picker opened. A failure to make or write it becomes the store's message
        // instead of leaving through the picker's callback.
        try {
            SpaceDocument::write(store->makeSpace(store->profile().name, std::nullopt), paths.first());
        } catch (const std::exception &failure) {
            store->setError(QString::fromUtf8(failure.what()));
        }
    });
}

void ShellWindows::openFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // Only the first Space file in the list is read, and the comparison is case-sensitive.
        // Given a text file and then two Spaces, the first of the two Spaces opens and the second
        // is passed over.
        if (QFileInfo(path).suffix() == Space::extension()) {
            // Has to come first: it makes the model that the next line uses.
            showSpaces();
            m_spaceModel->read(path);
            return;
        }
    }
}

// Counts `window` towards hasActivePanel() until it is deleted. Null and a window already watched
// are ignored, so its destroyed signal is not connected twice.
void ShellWindows::watch(QWidget *window)
{
    if (!window) {
        return;
    }
    m_watched.removeIf([](const QPointer<QWidget> &watched) { return watched.isNull(); });
    if (m_watched.contains(window)) {
        return;
    }
    m_watched.append(window);
    window->installEventFilter(this);
    // A window deleted while on screen leaves without a last word of its own.
    connect(window, &QObject::destroyed, this, &ShellWindows::updateActivePanel);
    // The window may already be on screen, in which case no Show event would follow.
    updateActivePanel();
}

bool ShellWindows::hasActivePanel() const
{
    // A minimised window does not count. One being deleted does not either: its QPointer is null
    // by the time destroyed is emitted.
    return std::any_of(m_watched.cbegin(), m_watched.cend(), [](const QPointer<QWidget> &window) {
        return window && window->isVisible() && !window->isMinimized();
    });
}

bool ShellWindows::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    // Minimising and restoring arrive as a change of state, not reliably as Hide and Show.
    case QEvent::WindowStateChange:
        updateActivePanel();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ShellWindows::updateActivePanel()
{
    const bool active = hasActivePanel();
    // Signals changes only. With the library and the editor both open, closing the editor says
    // nothing; closing the library after it sends false once.
    if (active == m_activePanel) {
        return;
    }
    // Stored before the signal, so that a handler that shows or hides a watched window is compared
    // with the new state.
    m_activePanel = active;
    Q_EMIT activePanelChanged(active);
}
