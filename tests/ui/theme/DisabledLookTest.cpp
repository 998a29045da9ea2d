/*
 * Grabs each listed control twice, enabled and then disabled, and fails if the two pictures are
 * the same, once under the light palette and once under the dark. The data function stores
 * factories rather than widgets, because a control has to be built after the palette it is to be
 * drawn with is set. A factory returns the widget together with an owner for everything behind it:
 * a panel, a store, a temporary folder. A factory that cannot find its control, or gets no rows in
 * time, returns a null widget, which the test reports as a failure.
 */
#include "model/catalog/Catalog.h"
#include "model/settings/SettingsChoices.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/icons/FolderArtwork.h"
#include "services/icons/FolderIconDelivery.h"
#include "support/ManualClock.h"
#include "support/OpenedPanel.h"
#include "support/Pictures.h"
#include "ui/icons/FolderIconGrid.h"
#include "ui/icons/FolderIconSidebar.h"
#include "ui/library/WidgetLibraryView.h"
#include "ui/panels/SegmentButton.h"
#include "ui/panels/sections/AppsSection.h"
#include "ui/panels/sections/ClipboardList.h"
#include "ui/panels/sections/ClipboardPanel.h"
#include "ui/panels/sections/FileList.h"
#include "ui/panels/sections/FilesSection.h"
#include "ui/panels/sections/NowPlayingSection.h"
#include "ui/panels/sections/SearchSection.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/ServiceDetailsView.h"
#include "ui/panels/sections/VoiceSection.h"
#include "ui/settings/DockStyleButton.h"
#include "ui/settings/LayoutGrid.h"
#include "ui/settings/OnboardingParts.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/system/LinkButton.h"
#include "ui/system/ToggleSwitch.h"
#include "ui/theme/Appearance.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/studio/StudioPanel.h"
#include "ui/windows/WindowRow.h"
#include "ui/windows/ZoomMeetingPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A control and whatever it needs kept alive while it is drawn.
struct Control
{
    // A shared_ptr<void> keeps the deleter of the type it was made from, so a widget, a panel or a
    // pair of owners can all sit here and still be destroyed properly.
    std::shared_ptr<void> holder;
    // Not owned through this pointer: it has to be the holder's object or something the holder
    // keeps alive.
    QWidget *widget = nullptr;
};
using MakeControl = std::function<Control()>;

// For a widget that needs nothing else kept: holder and widget are the same object, so dropping
// the Control deletes it.
template<typename Widget, typename... Arguments>
Control alone(Arguments &&...arguments)
{
    auto widget = std::make_shared<Widget>(std::forward<Arguments>(arguments)...);
    return { widget, widget.get() };
}

// Opens a panel of the given kind and lets `control` pick a widget out of it. Only the panel is
// kept, so the widget must belong to it. `prepare` goes to the panel's constructor, while
// `control` runs once the panel exists; a null from `control` is passed on to the test.
Control inPanel(const QString &kind, const std::function<QWidget *(const OpenedPanel &)> &control,
                const std::function<void(AppStore &)> &prepare = {})
{
    auto opened = std::make_shared<OpenedPanel>(kind, QMap<QString, QString> {}, prepare);
    return { opened, control(*opened) };
}

// Searches children at any depth for an exact accessible name and gives the first match, or null
// if there is none.
QAbstractButton *named(const QWidget &view, const QString &name)
{
    for (QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == name) {
            return button;
        }
    }
    return nullptr;
}

QImage drawn(QWidget &control)
{
    // A control under 8 points either way would show too little to compare, so it gets its size
    // hint, raised to at least 60 by 24: a hint of 200 by 20 becomes 200 by 24. Normally this
    // happens on the first call only, and the second picture then has the same size, which matters
    // because images of different sizes compare as unequal.
    if (control.width() < 8 || control.height() < 8) {
        control.resize(control.sizeHint().expandedTo(QSize(60, 24)));
    }
    // Grabbing renders the widget and its children without it having to be shown.
    return control.grab().toImage();
}

// The scheme's palette for the program while it lasts, as the program sets it before a view is
// made.
struct SchemePalette
{
    explicit SchemePalette(ColorScheme scheme) { QApplication::setPalette(Theme::palette(scheme)); }
    // Goes back to light, not to the palette that was set before, so these must not be nested.
    ~SchemePalette() { QApplication::setPalette(Theme::palette(ColorScheme::light)); }
};

} // namespace

// QTest passes column values through Qt's meta-type system, which needs to know this type. The
// macro specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(MakeControl)

// Every control the program draws itself looks disabled while it cannot be used, in either
// scheme: its text and symbols in the scheme's disabled ink, its pictures and accent fills faded.
class DisabledLookTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Appearance::prepareApplication(); }

    void disabledControlsLookDisabled_data()
    {
        QTest::addColumn<MakeControl>("make");
        const QList<std::pair<const char *, MakeControl>> controls {
            { "symbol button", [] { return alone<SymbolButton>(u"trash"_s, ThemeColor::primary(), 16); } },
            { "muted symbol button",
              [] { return alone<SymbolButton>(u"circle"_s, ThemeColor::muted(), 20); } },
            { "symbol push button", [] { return alone<SymbolPushButton>(u"plus"_s); } },
            { "prominent button", [] { return alone<ProminentButton>(u"Connect"_s); } },
            { "link button", [] { return alone<LinkButton>(u"Weather data by Open-Meteo"_s); } },
            { "toggle switch",
              [] {
                  // Checked before it is returned, so it is the switch's on state that gets
                  // compared.
                  Control control = alone<ToggleSwitch>(u"Wi-Fi"_s);
                  static_cast<ToggleSwitch *>(control.widget)->setChecked(true);
                  return control;
              } },
            { "settings switch",
              [] {
                  Control control = alone<SettingsSwitch>(u"Launch at login"_s);
                  static_cast<SettingsSwitch *>(control.widget)->setChecked(true);
                  return control;
              } },
            { "segment button", [] { return alone<SegmentButton>(u"Text"_s); } },
            { "dock style button",
              [] { return alone<DockStyleButton>(SettingsChoices::dockStyles().constFirst()); } },
            { "layout card", [] { return alone<LayoutCard>(DockLayout::swap); } },
            { "onboarding capsule", [] { return alone<BlueCapsule>(u"Continue"_s); } },
            { "onboarding layout button", [] { return alone<LayoutButton>(DockLayout::swap); } },
            { "settings sidebar row",
              [] {
                  // The row is a child of the sidebar, so the sidebar is what must be held.
                  auto sidebar = std::make_shared<SettingsSidebar>(u"1.0"_s);
                  return Control { sidebar, named(*sidebar, u"General"_s) };
              } },
            { "folder icon cell",
              [] {
                  // Members are destroyed in reverse order: the cell goes first, then the artwork
                  // and the delivery, and only then the network manager, clock and folder they
                  // were made with. Keep that order when adding one.
                  struct Parts
                  {
                      QTemporaryDir folder;
                      ManualClock clock;
                      QNetworkAccessManager network;
                      std::unique_ptr<FolderIconDelivery> delivery;
                      std::unique_ptr<FolderArtwork> artwork;
                      std::unique_ptr<FolderIconCell> cell;
                  };
                  // Allocated before its members are filled, so the objects handed to one another
                  // keep their addresses when the factory returns.
                  auto parts = std::make_shared<Parts>();
                  // The cache lies in the temporary folder and the base URL points back at this
                  // machine.
                  parts->delivery = std::make_unique<FolderIconDelivery>(parts->folder.filePath(u"cache"_s),
                                                                         QUrl(u"https://127.0.0.1:9/"_s),
                                                                         parts->clock, parts->network);
                  parts->artwork = std::make_unique<FolderArtwork>(QString(), *parts->delivery);
                  FolderIconEntry entry;
                  entry.id = u"star"_s;
                  entry.name = u"Star"_s;
                  entry.creator = u"Ada"_s;
                  parts->cell = std::make_unique<FolderIconCell>(entry, *parts->delivery, *parts->artwork);
                  parts->cell->resize(120, FolderIconGrid::cellHeight(true));
                  return Control { parts, parts->cell.get() };
              } },
            { "folder icon sidebar row",
              [] { return alone<FolderIconSidebarRow>(u"All"_s, u"square.grid.2x2"_s, std::nullopt); } },
            { "library category row",
              [] {
                  // The panel is opened for its store, on which the library view is built. The
                  // pair destroys its second member first, so the view goes before the panel.
                  auto opened = std::make_shared<OpenedPanel>(u"quickTodo"_s);
                  auto view = std::shared_ptr<WidgetLibraryView>(new WidgetLibraryView(*opened->store));
                  return Control {
                      std::make_shared<
                          std::pair<std::shared_ptr<OpenedPanel>, std::shared_ptr<WidgetLibraryView>>>(opened,
                                                                                                       view),
                      named(*view, Catalog::categories().constFirst())
                  };
              } },
            { "library close button",
              [] {
                  auto opened = std::make_shared<OpenedPanel>(u"quickTodo"_s);
                  auto view = std::shared_ptr<WidgetLibraryView>(new WidgetLibraryView(*opened->store));
                  return Control {
                      std::make_shared<
                          std::pair<std::shared_ptr<OpenedPanel>, std::shared_ptr<WidgetLibraryView>>>(opened,
                                                                                                       view),
                      named(*view, u"Close widget library"_s)
                  };
              } },
            { "app row", [] { return alone<AppRow>(QIcon(), u"Files"_s); } },
            { "clipboard rows",
              [] {
                  return inPanel(u"clipboard"_s, [](const OpenedPanel &p) -> QWidget * {
                      DockConfiguration configuration = p.store->config();
                      configuration.clipboardEnabled = true;
                      // The clipboard is switched on before an entry is recorded, and pending
                      // events are then run so that queued updates can reach the list.
                      p.store->setConfig(configuration);
                      p.store->clipboard().record({ ClipboardEntry::Kind::text, u"words"_s, std::nullopt });
                      QCoreApplication::processEvents();
                      ClipboardList *rows = p.section<ClipboardPanel>().list();
                      // An empty list would leave no row to compare, so it counts as a failure.
                      return rows->rowCount() == 0 ? nullptr : rows;
                  });
              } },
            { "file rows",
              [] {
                  auto folder = std::make_shared<QTemporaryDir>();
                  const QString file = folder->filePath(u"report.txt"_s);
                  // Opening for writing creates the empty file, so the shelf's path leads to
                  // something that exists.
                  QFile(file).open(QIODevice::WriteOnly);
                  Control control = inPanel(
                      u"fileShelf"_s,
                      [](const OpenedPanel &p) -> QWidget * {
                          auto &section = p.section<FilesSection>();
                          // Waits with the event loop running, since the rows may arrive later; a
                          // timeout gives null.
                          if (!QTest::qWaitFor([&section] { return section.list()->rowCount() > 0; })) {
                              return nullptr;
                          }
                          return section.list();
                      },
                      [file](AppStore &store) {
                          DockConfiguration configuration = store.config();
                          configuration.shelf = { file };
                          store.setConfig(configuration);
                      });
                  // The old holder is copied into the pair before it is replaced, so the panel
                  // stays alive and the folder now lasts as long as it does.
                  control.holder
                      = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<QTemporaryDir>>>(
                          control.holder, folder);
                  return control;
              } },
            { "transport button",
              [] {
                  return inPanel(u"nowPlayingExpanded"_s, [](const OpenedPanel &p) {
                      return p.section<NowPlayingSection>().playButton();
                  });
              } },
            { "search result row",
              [] {
                  auto home = std::make_shared<QTemporaryDir>();
                  // Opening a file does not create its folder, so that is made first.
                  QDir(home->path()).mkpath(u"Notes"_s);
                  QFile(home->filePath(u"Notes/budget.txt"_s)).open(QIODevice::WriteOnly);
                  // Set before the panel is opened, so that a home folder looked up from then on
                  // is the temporary one holding budget.txt.
                  qputenv("HOME", home->path().toUtf8());
                  Control control = inPanel(u"finderSearch"_s, [](const OpenedPanel &p) -> QWidget * {
                      auto &section = p.section<SearchSection>();
                      section.field()->setText(u"budget"_s);
                      QTest::keyClick(section.field(), Qt::Key_Return);
                      if (!QTest::qWaitFor([&section] { return !section.rows().isEmpty(); })) {
                          return nullptr;
                      }
                      return section.rows().constFirst();
                  });
                  control.holder
                      = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<QTemporaryDir>>>(
                          control.holder, home);
                  return control;
              } },
            { "service details link row",
              [] {
                  auto view = std::make_shared<ServiceDetailsView>();
                  RemoteValue value;
                  // One row with a link, so that the view has a button to find.
                  value.rows.append(ServiceRow { u"r"_s, u"Title"_s, {}, u"https://example.com/"_s });
                  view->setValue(value);
                  view->resize(340, 200);
                  return Control { view, view->findChild<QAbstractButton *>() };
              } },
            { "record button",
              [] {
                  return inPanel(u"voiceMemo"_s, [](const OpenedPanel &p) {
                      return p.section<VoiceSection>().recordButton();
                  });
              } },
            { "studio link button",
              [] {
                  return alone<StudioLinkButton>(
                      StudioAction { u"Open"_s, u"play.rectangle.fill"_s, u"https://example.com/"_s });
              } },
            { "window picture button",
              [] {
                  Control control = alone<WindowPictureButton>();
                  auto *button = static_cast<WindowPictureButton *>(control.widget);
                  button->setPicture(Pictures::solid(160, 100, Qt::darkCyan));
                  // The same size as the picture, and large enough that drawn() leaves it alone.
                  button->resize(160, 100);
                  return control;
              } },
            { "zoom action button",
              [] {
                  Control control = alone<ZoomActionButton>(ZoomAction::microphone);
                  static_cast<ZoomActionButton *>(control.widget)->setLabel(u"Mute"_s);
                  return control;
              } },
        };
        for (const auto &[name, make] : controls) {
            QTest::newRow(name) << make;
        }
    }

    void disabledControlsLookDisabled()
    {
        QFETCH(MakeControl, make);
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            // Declared before the control, so it is destroyed after it: the control never outlives
            // its palette, and light returns even when a check below ends the test early.
            const SchemePalette palette(scheme);
            const Control control = make();
            QVERIFY(control.widget);
            // Whatever holds it may have been disabled by its view (a player not yet connected).
            for (QWidget *holder = control.widget; holder; holder = holder->parentWidget()) {
                // Setting the control alone would not do, because a widget stays disabled while
                // any ancestor is. Going upwards clears each widget's own flag first, and enabling
                // the parent then reaches it.
                holder->setEnabled(true);
            }
            // Without this, both pictures could show the disabled look and the comparison would
            // blame the drawing.
            QVERIFY(control.widget->isEnabled());
            const QImage enabled = drawn(*control.widget);
            control.widget->setEnabled(false);
            const QImage disabled = drawn(*control.widget);
            // One differing pixel is enough: this proves that the look changes, not which colours
            // it takes. The message names the scheme, as a row covers both.
            QVERIFY2(enabled != disabled, qPrintable(toString(scheme)));
        }
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(DisabledLookTest)
#include "DisabledLookTest.moc"
