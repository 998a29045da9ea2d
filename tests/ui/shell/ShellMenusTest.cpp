#include "model/catalog/Catalog.h"
#include "model/dock/PressMotion.h"
#include "model/shell/MenuBarSummary.h"
#include "store/RemoteRefresh.h"
#include "support/TestStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockView.h"
#include "ui/dock/PanelPresentation.h"
#include "ui/shell/ApplicationMenu.h"
#include "ui/shell/ClassicMenu.h"
#include "ui/shell/MenuBarPanel.h"
#include "ui/shell/MenuBarPanelView.h"
#include "ui/shell/StatusItem.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor &color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
        + 0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The picture laid over a plain background, as a panel shows it.
QImage over(const QPixmap &picture, const QColor &background)
{
    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, picture);
    return image;
}

// The part of the picture that stands out from the background by at least 3:1.
double visibleShare(const QImage &image, const QColor &background)
{
    int visible = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            visible += contrast(image.pixelColor(x, y), background) >= 3 ? 1 : 0;
        }
    }
    return double(visible) / (image.width() * image.height());
}

// The colour of the most opaque pixel: the ink of a symbol.
QColor inkOf(const QImage &picture)
{
    QColor ink;
    int alpha = 0;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > alpha) {
                alpha = pixel.alpha();
                ink = pixel;
            }
        }
    }
    return ink;
}

QColor mostCommon(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return QColor::fromRgba(common);
}

QAction *findAction(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

void useScheme(ColorScheme scheme)
{
    QApplication::setPalette(Theme::palette(scheme));
}

const char *nameOf(ShellCommand command)
{
    switch (command) {
    case ShellCommand::onboarding:
        return "onboarding";
    case ShellCommand::settings:
        return "settings";
    case ShellCommand::about:
        return "about";
    case ShellCommand::toggleDock:
        return "toggleDock";
    case ShellCommand::restoreDock:
        return "restoreDock";
    case ShellCommand::library:
        return "library";
    case ShellCommand::folderIcons:
        return "folderIcons";
    case ShellCommand::updates:
        return "updates";
    case ShellCommand::commandBar:
        return "commandBar";
    case ShellCommand::spaces:
        return "spaces";
    case ShellCommand::exportSpace:
        return "exportSpace";
    case ShellCommand::quit:
        return "quit";
    }
    return "?";
}

constexpr ShellCommand allCommands[] = {
    ShellCommand::onboarding,  ShellCommand::settings, ShellCommand::about,       ShellCommand::toggleDock,
    ShellCommand::restoreDock, ShellCommand::library,  ShellCommand::folderIcons, ShellCommand::updates,
    ShellCommand::commandBar,  ShellCommand::spaces,   ShellCommand::exportSpace, ShellCommand::quit,
};

// Triggers every item of the menu and its submenus, and lists those that asked for a command
// (added to `asked`) as "path: command", in menu order. Items that change the store themselves
// ask for none.
QStringList offered(const QMenu &menu, const QList<ShellCommand> &asked, const QString &path = {})
{
    QStringList items;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            continue;
        }
        const QString title = path + action->text();
        if (action->menu()) {
            items.append(offered(*action->menu(), asked, title + u'/'));
            continue;
        }
        const qsizetype before = asked.size();
        action->trigger();
        if (asked.size() > before) {
            items.append(title + u": "_s + QLatin1String(nameOf(asked.last())));
        }
    }
    return items;
}

} // namespace

// The application menu, the status item's menu and icon, and the status panel, drawn offscreen.
class ShellMenusTest : public QObject
{
    Q_OBJECT

    TestStore m_test;
    AppStore *m_store = nullptr;
    ApplicationMenu m_application;
    std::unique_ptr<StatusItem> m_item;

private Q_SLOTS:
    void initTestCase()
    {
        m_store = &m_test.create();
        m_item = std::make_unique<StatusItem>(*m_store);
    }

    void cleanup() { useScheme(ColorScheme::light); }

    void theApplicationItems_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<ShellCommand>("command");
        using Command = ShellCommand;
        QTest::newRow("command bar") << u"Command Bar"_s << QKeySequence() << Command::commandBar;
        QTest::newRow("spaces") << u"Open a Space…"_s << QKeySequence() << Command::spaces;
        QTest::newRow("save a space")
            << u"Save This Dock as a Space…"_s << QKeySequence() << Command::exportSpace;
        QTest::newRow("settings") << u"Settings…"_s << QKeySequence(u"Ctrl+,"_s) << Command::settings;
        QTest::newRow("library") << u"Add Widgets…"_s << QKeySequence(u"Ctrl+N"_s) << Command::library;
        QTest::newRow("updates") << u"Check for Updates…"_s << QKeySequence() << Command::updates;
        QTest::newRow("quit") << u"Quit Halvorn"_s << QKeySequence(u"Ctrl+Q"_s) << Command::quit;
    }

    // Each item has its key where the windows take it and asks for its command; the items no
    // other menu offers are the dock's.
    void theApplicationItems()
    {
        QFETCH(QString, title);
        QFETCH(QKeySequence, key);
        QFETCH(ShellCommand, command);

        QAction *windows = nullptr;
        for (QAction *each : m_application.items()) {
            windows = each->text() == title ? each : windows;
        }
        QVERIFY(windows);
        QCOMPARE(windows->shortcut(), key);
        QCOMPARE(m_application.keyedActions().contains(windows), !key.isEmpty());
        const bool own = command == ShellCommand::commandBar || command == ShellCommand::spaces
            || command == ShellCommand::exportSpace;
        QCOMPARE(m_application.ownItems().contains(windows), own);

        QSignalSpy commands(&m_application, &ApplicationMenu::command);
        windows->trigger();
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).at(0).value<ShellCommand>(), command);
    }

    // Each of the program's menus asks for the commands it offers. The status item's is the
    // classic menu; the dock's offers the application menu's own items and, for a desktop
    // without a status area, the classic menu as its "Halvorn" submenu.
    void eachMenuOffersItsCommands_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        const QStringList classic { u"Continue Setup…: onboarding"_s,
                                    u"Settings…: settings"_s,
                                    u"Layout/Show / Hide Dock: toggleDock"_s,
                                    u"Layout/Restore the Desktop Dock: restoreDock"_s,
                                    u"Help/Add Widgets…: library"_s,
                                    u"Help/Folder Icons…: folderIcons"_s,
                                    u"Help/Check for Updates…: updates"_s,
                                    u"Help/About Halvorn: about"_s,
                                    u"Quit Halvorn: quit"_s };
        QTest::newRow("status item") << u"status item"_s << classic;
        QStringList dock { u"Add Widgets…: library"_s, u"Settings…: settings"_s, u"Command Bar: commandBar"_s,
                           u"Open a Space…: spaces"_s, u"Save This Dock as a Space…: exportSpace"_s };
        for (const QString &item : classic) {
            dock.append(u"Halvorn/"_s + item);
        }
        QTest::newRow("dock") << u"dock"_s << dock;
    }

    void eachMenuOffersItsCommands()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);

        QList<ShellCommand> asked;
        QObject context;
        const auto record = [&asked](ShellCommand command) { asked.append(command); };
        connect(&m_application, &ApplicationMenu::command, &context, record);
        connect(m_item.get(), &StatusItem::command, &context, record);
        const DockConfiguration before = m_store->config();

        TestStore dockStore;
        DockActions actions;
        connect(&actions, &DockActions::commandRequested, &context, record);
        ClassicMenu dockStatusMenu(*m_store);
        connect(&dockStatusMenu, &ClassicMenu::command, &context, record);
        actions.setStatusMenu(&dockStatusMenu.menu());
        actions.setApplicationItems(m_application.ownItems());
        std::unique_ptr<DockView> dock;
        std::unique_ptr<QMenu> dockMenu;
        const QMenu *shown = &m_item->menu();
        if (menu == u"dock") {
            dock = std::make_unique<DockView>(dockStore.create(), u"A"_s, 1, &actions);
            dockMenu = dock->dockMenu();
            shown = dockMenu.get();
        }

        QCOMPARE(offered(*shown, asked), items);
        // The layout items chose layouts on the way.
        m_store->setConfig(before);
    }

    // The panel's gear and rows ask for their commands, top to bottom; a row also closes it.
    void theStatusPanelOffersItsCommands()
    {
        MenuBarPanelView view(*m_store);
        view.resize(view.sizeHint());
        QList<std::pair<double, ShellCommand>> placed;
        for (const ShellCommand command : allCommands) {
            const QRectF frame = view.commandFrame(command);
            if (!frame.isEmpty()) {
                placed.append({ frame.top(), command });
            }
        }
        std::sort(placed.begin(), placed.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList names;
        for (const auto &[top, command] : std::as_const(placed)) {
            names.append(QLatin1String(nameOf(command)));
        }
        QCOMPARE(names,
                 (QStringList { u"settings"_s, u"library"_s, u"folderIcons"_s, u"updates"_s, u"restoreDock"_s,
                                u"quit"_s }));

        for (const auto &[top, command] : std::as_const(placed)) {
            QSignalSpy performed(&view, &MenuBarPanelView::perform);
            QSignalSpy dismissed(&view, &MenuBarPanelView::dismiss);
            QTest::mouseClick(&view, Qt::LeftButton, {}, view.commandFrame(command).center().toPoint());
            QCOMPARE(performed.size(), 1);
            QCOMPARE(performed.at(0).at(0).value<ShellCommand>(), command);
            QCOMPARE(dismissed.size(), command == ShellCommand::settings ? 0 : 1);
        }
    }

    void theApplicationMenusOrderAndKeys()
    {
        QStringList titles;
        for (const QAction *action : m_application.items()) {
            titles.append(action->isSeparator() ? u"-"_s : action->text());
        }
        QCOMPARE(titles,
                 (QStringList { u"Command Bar"_s, u"Open a Space…"_s, u"Save This Dock as a Space…"_s,
                                u"Settings…"_s, u"Add Widgets…"_s, u"Check for Updates…"_s, u"-"_s,
                                u"Quit Halvorn"_s }));
        QStringList keys;
        for (const QAction *action : m_application.keyedActions()) {
            keys.append(action->shortcut().toString());
        }
        QCOMPARE(keys, (QStringList { u"Ctrl+,"_s, u"Ctrl+N"_s, u"Ctrl+Q"_s, u"Ctrl+W"_s }));
    }

    // The classic menu top to bottom, with the keys it shows.
    void theClassicMenusLayoutAndKeys()
    {
        const std::function<QStringList(const QMenu &)> listed = [&](const QMenu &menu) {
            QStringList items;
            for (const QAction *action : menu.actions()) {
                if (action->isSeparator()) {
                    items.append(u"-"_s);
                    continue;
                }
                QString item = action->text();
                if (!action->shortcut().isEmpty()) {
                    item += u" ["_s + action->shortcut().toString() + u']';
                }
                if (action->menu()) {
                    item += u" {"_s + listed(*action->menu()).join(u", "_s) + u'}';
                }
                items.append(item);
            }
            return items;
        };
        QCOMPARE(listed(m_item->menu()),
                 (QStringList {
                     u"Continue Setup…"_s, u"Settings… [Ctrl+,]"_s, u"-"_s,
                     u"Layout {Swap at the Bottom, Reveal at the Bottom, Fixed, Reveal on Top, "
                     u"Replace the Desktop Dock, Replace && Auto-Hide, Floating, -, Show / Hide Dock, "
                     u"Restore the Desktop Dock}"_s,
                     u"Help {Add Widgets… [Ctrl+N], Folder Icons…, Check for Updates…, About Halvorn}"_s,
                     u"-"_s, u"Quit Halvorn [Ctrl+Q]"_s }));
    }

    void theClassicMenusKeysActWhileItIsOpen_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<int>("key");
        QTest::addColumn<ShellCommand>("command");
        QTest::newRow("settings from the menu") << QString() << int(Qt::Key_Comma) << ShellCommand::settings;
        QTest::newRow("library from the menu") << QString() << int(Qt::Key_N) << ShellCommand::library;
        QTest::newRow("quit from the menu") << QString() << int(Qt::Key_Q) << ShellCommand::quit;
        QTest::newRow("library from Help") << u"Help"_s << int(Qt::Key_N) << ShellCommand::library;
        QTest::newRow("settings from Layout") << u"Layout"_s << int(Qt::Key_Comma) << ShellCommand::settings;
    }

    // With the menu open (and a submenu of it), a shown key acts as choosing its item would: the
    // menus close and the item's command is asked for.
    void theClassicMenusKeysActWhileItIsOpen()
    {
        QFETCH(QString, open);
        QFETCH(int, key);
        QFETCH(ShellCommand, command);

        ClassicMenu classic(*m_store);
        QSignalSpy asked(&classic, &ClassicMenu::command);
        QMenu &menu = classic.menu();
        menu.popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QWidget *active = &menu;
        if (!open.isEmpty()) {
            QAction *submenu = findAction(menu, open);
            QVERIFY(submenu && submenu->menu());
            menu.setActiveAction(submenu);
            QTest::keyClick(&menu, Qt::Key_Right);
            QTRY_VERIFY(submenu->menu()->isVisible());
            active = submenu->menu();
        }
        QCOMPARE(QApplication::activePopupWidget(), active);
        QTest::keyClick(active, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).value<ShellCommand>(), command);
        QTRY_VERIFY(!menu.isVisible());
        QVERIFY(!QApplication::activePopupWidget());
    }

    void closeClosesTheActiveWindow()
    {
        QWidget window;
        window.addActions(m_application.keyedActions());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!window.isVisible());
    }

    void menuIconsTakeTheMenusTextColour_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QIcon::Mode>("mode");
        QTest::addColumn<QPalette::ColorGroup>("group");
        QTest::addColumn<QPalette::ColorRole>("role");
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            const QByteArray name = toString(scheme).toUtf8();
            QTest::newRow(QByteArray(name + " item").constData())
                << scheme << QIcon::Normal << QPalette::Active << QPalette::Text;
            QTest::newRow(QByteArray(name + " item under the pointer").constData())
                << scheme << QIcon::Active << QPalette::Active << QPalette::HighlightedText;
            QTest::newRow(QByteArray(name + " disabled item").constData())
                << scheme << QIcon::Disabled << QPalette::Disabled << QPalette::Text;
        }
    }

    // The menu's icons were made before the scheme changed: they follow it all the same.
    void menuIconsTakeTheMenusTextColour()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QIcon::Mode, mode);
        QFETCH(QPalette::ColorGroup, group);
        QFETCH(QPalette::ColorRole, role);
        useScheme(scheme);
        const QColor expected = QApplication::palette("QMenu").color(group, role);
        for (const QString &title : { u"Settings…"_s, u"Layout"_s, u"Help"_s, u"Quit Halvorn"_s }) {
            const QAction *action = findAction(m_item->menu(), title);
            QVERIFY2(action && !action->icon().isNull(), qPrintable(title));
            const QColor ink = inkOf(action->icon().pixmap(QSize(16, 16), 2.0, mode).toImage());
            // Within rounding: a colour of the palette may be translucent.
            QVERIFY2(std::abs(ink.red() - expected.red()) <= 3
                         && std::abs(ink.green() - expected.green()) <= 3
                         && std::abs(ink.blue() - expected.blue()) <= 3,
                     qPrintable(title + u": "_s + ink.name() + u" for "_s + expected.name()));
        }
    }

    // Drawn by the menu itself, the icon stands out from the menu's background in both schemes.
    // Dark first: the menu was made under the light scheme and has never been shown.
    void theDrawnMenuShowsItsIcons_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("dark") << ColorScheme::dark;
        QTest::newRow("light") << ColorScheme::light;
    }

    void theDrawnMenuShowsItsIcons()
    {
        QFETCH(ColorScheme, scheme);
        useScheme(scheme);
        QMenu &menu = m_item->menu();
        menu.popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage image = menu.grab().toImage();
        menu.hide();
        QAction *settings = findAction(menu, u"Settings…"_s);
        const QRect row = menu.actionGeometry(settings);
        const QColor background = mostCommon(image.copy(row));
        const QImage icon = image.copy(QRect(row.left(), row.top(), row.height() + 8, row.height()));
        QVERIFY2(visibleShare(icon, background) > 0.05,
                 qPrintable(u"icon hardly visible on %1"_s.arg(background.name())));
    }

    // The status item's icon shows on light and dark panels alike, at the sizes panels use.
    void theStatusItemIconShowsOnEveryPanel_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QColor>("panel");
        // White, KDE's light and dark panels, GNOME's black bar.
        for (const int size : { 16, 22, 24, 32 }) {
            const QByteArray side = QByteArray::number(size);
            QTest::newRow(QByteArray(side + " on white").constData()) << size << QColor(Qt::white);
            QTest::newRow(QByteArray(side + " on a light panel").constData())
                << size << QColor(0xef, 0xf0, 0xf1);
            QTest::newRow(QByteArray(side + " on a dark panel").constData())
                << size << QColor(0x31, 0x36, 0x3b);
            QTest::newRow(QByteArray(side + " on black").constData()) << size << QColor(Qt::black);
        }
    }

    void theStatusItemIconShowsOnEveryPanel()
    {
        QFETCH(int, size);
        QFETCH(QColor, panel);
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            useScheme(scheme);
            const QPixmap picture = m_item->icon().icon().pixmap(QSize(size, size));
            QCOMPARE(picture.size(), QSize(size, size));
            const QImage shown = over(picture, panel);
            QVERIFY2(visibleShare(shown, panel) > 0.3, qPrintable(toString(scheme)));
            // The symbol stands out from the badge it sits on.
            const QColor badge = shown.pixelColor(size / 2, 2);
            QVERIFY2(visibleShare(shown, badge) > 0.1, qPrintable(badge.name()));
        }
    }

    // The panel's column is as listed: the store's message has no place in it (the settings'
    // alert shows it), so the panel keeps its height.
    void theStatusPanelShowsNoMessage()
    {
        MenuBarPanelView view(*m_store);
        const int plain = view.sizeHint().height();
        m_store->setError(
            u"A Halvorn shortcut is already used by another app. Choose a different shortcut in Settings."_s);
        QCOMPARE(view.sizeHint().height(), plain);
        for (int i = 0; i < view.readableCount(); ++i) {
            QVERIFY(!view.readable(i).name.contains(u"shortcut"_s));
        }
        m_store->setError(std::nullopt);
    }

    // The seven layout buttons keep their size, 40 points each and 4 apart: the row of 304
    // points, centred, reaches 12 points past the 280-point column on either side and stays
    // inside the panel.
    void theStatusPanelsLayoutButtonsKeepTheirSize()
    {
        MenuBarPanelView view(*m_store);
        view.resize(view.sizeHint());
        double left = 4;
        for (const DockLayout layout : allDockLayouts()) {
            const QRectF frame = view.layoutFrame(layout);
            QCOMPARE(frame.left(), left);
            QCOMPARE(frame.width(), 40.0);
            QCOMPARE(frame.height(), 34.0);
            left = frame.right() + 4;
        }
        QCOMPARE(left - 4, MenuBarPanelView::panelWidth - 4);
    }

    // The settings button's gear is a symbol of the 13-point text, centred on its 26-point
    // circle, not a gear as large as the circle. Measured at 2× in both schemes.
    void theStatusPanelsGearSitsSmallOnItsCircle()
    {
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            useScheme(scheme);
            MenuBarPanelView view(*m_store);
            view.resize(view.sizeHint());
            QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            view.render(&image);
            const QRectF gear = view.commandFrame(ShellCommand::settings);
            QCOMPARE(gear.size(), QSizeF(26, 26));
            // The ink: pixels much nearer the text's colour than the panel's.
            const bool dark = scheme == ColorScheme::dark;
            QRect ink;
            for (int y = int(gear.top() * 2); y < int(gear.bottom() * 2); ++y) {
                for (int x = int(gear.left() * 2); x < int(gear.right() * 2); ++x) {
                    const int level = qGray(image.pixel(x, y));
                    if (dark ? level > 170 : level < 85) {
                        ink |= QRect(x, y, 1, 1);
                    }
                }
            }
            const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
            QVERIFY2(ink.width() > 16 && ink.height() > 16, qPrintable(toString(scheme)));
            QVERIFY2(ink.width() <= side * 2 && ink.height() <= side * 2, qPrintable(toString(scheme)));
            QVERIFY(std::abs(QRectF(ink).center().x() / 2 - gear.center().x()) < 1);
            QVERIFY(std::abs(QRectF(ink).center().y() / 2 - gear.center().y()) < 1);
        }
        useScheme(ColorScheme::light);
    }

    // A screen reader reads the panel in its order: the title, the summary, the headings, the
    // layout's description and the widgets that need attention as texts; each drawn control as a
    // named button it can press, the current layout and profile checked. A control shows its
    // name as a tool tip; a layout button shrinks, eased, while the pointer holds it down and
    // springs back, while a row shows no pressed state.
    void theStatusPanelReadsAsItIsDrawn()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        configuration.layout = DockLayout::fixed;
        configuration.profiles.append(DockProfile { QUuid::createUuid(), u"Work"_s, {} });
        store.setConfig(configuration);
        store.add(u"analyticsGitHub"_s);
        const DockWidget widget = store.widgets().constLast();
        RemoteValue failed;
        failed.failed = true;
        failed.subtitle = u"Sign in again"_s;
        store.remoteValues().publish(widget.id, failed);
        const DockConfiguration before = store.config();

        MenuBarPanelView view(store);
        view.resize(view.sizeHint());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(panel);
        QCOMPARE(panel->childCount(), view.readableCount());
        QStringList names;
        QStringList texts;
        QStringList checked;
        int controls = 0;
        for (int i = 0; i < panel->childCount(); ++i) {
            QAccessibleInterface *item = panel->child(i);
            QVERIFY(item);
            QCOMPARE(panel->indexOfChild(item), i);
            const QString name = item->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(QString::number(i)));
            if (item->role() == QAccessible::StaticText) {
                QVERIFY(!item->actionInterface());
                texts.append(name);
                continue;
            }
            QCOMPARE(item->role(), QAccessible::Button);
            QVERIFY(item->rect().contains(view.mapToGlobal(view.controlFrame(controls).center().toPoint())));
            QCOMPARE(name, view.controlName(controls));
            ++controls;
            names.append(name);
            if (item->state().checked) {
                QVERIFY(item->state().checkable);
                checked.append(name);
            }
        }
        QCOMPARE(controls, view.controlCount());
        const QString summary = MenuBarSummary::line(DockLayout::fixed, store.displayedWidgets().size(),
                                                     store.profile().name, 2);
        const QString failing = (widget.title.isEmpty() ? Catalog::find(widget.kind).name : widget.title)
            + u": Sign in again"_s;
        for (const QString &text :
             { u"Halvorn"_s, summary, u"LAYOUT"_s, u"PROFILES"_s, u"NEEDS ATTENTION"_s, failing }) {
            QVERIFY2(texts.contains(text), qPrintable(texts.join(u" | "_s)));
        }
        // The description, and what the layout does with the desktop's dock when there is one.
        QVERIFY(texts.value(texts.indexOf(u"LAYOUT"_s) + 1).startsWith(detail(DockLayout::fixed)));
        QCOMPARE(texts.indexOf(u"Halvorn"_s), 0);
        QVERIFY(texts.indexOf(u"LAYOUT"_s) < texts.indexOf(u"PROFILES"_s));
        QVERIFY(texts.indexOf(u"PROFILES"_s) < texts.indexOf(u"NEEDS ATTENTION"_s));
        // The replace layout and the restore row name the desktop's dock in one form.
        for (const QString &name :
             { u"Settings"_s, u"Floating"_s, u"Reveal on Top"_s, u"Everyday"_s, u"Work"_s, u"Add Widgets…"_s,
               u"Quit Halvorn"_s, u"Replace the Desktop Dock"_s, u"Restore the Desktop Dock"_s }) {
            QVERIFY2(names.contains(name), qPrintable(names.join(u", "_s)));
        }
        QCOMPARE(names.removeDuplicates(), 0);
        QCOMPARE(checked, (QStringList { title(DockLayout::fixed), store.profile().name }));

        // Pressed through the reader, a layout button chooses its layout, which is then the one
        // checked.
        QAccessibleInterface *floatingButton = nullptr;
        for (int i = 0; i < panel->childCount(); ++i) {
            if (panel->child(i)->text(QAccessible::Name) == title(DockLayout::floating)) {
                floatingButton = panel->child(i);
            }
        }
        QVERIFY(floatingButton);
        floatingButton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(store.config().layout == DockLayout::floating);
        QVERIFY(floatingButton->state().checked);

        // The tool tip under the pointer names the control.
        const int quit = int(names.indexOf(u"Quit Halvorn"_s));
        const QPoint at = view.controlFrame(quit).center().toPoint();
        QHelpEvent help(QEvent::ToolTip, at, view.mapToGlobal(at));
        QApplication::sendEvent(&view, &help);
        QTRY_COMPARE(QToolTip::text(), u"Quit Halvorn"_s);
        QToolTip::hideText();

        // Held down, a layout button shrinks about its centre, not at once but eased; released,
        // it comes back and acts.
        const int revealTop = int(names.indexOf(title(DockLayout::revealTop)));
        const QPoint button = view.controlFrame(revealTop).center().toPoint();
        QTest::mousePress(&view, Qt::LeftButton, {}, button);
        QCOMPARE(view.pressedControl(), revealTop);
        QCOMPARE(view.pressScale(revealTop), 1.0);
        QTRY_COMPARE(view.pressScale(revealTop), PressMotion::pressedScale);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, button);
        QVERIFY(view.pressScale(revealTop) < 1);
        QTRY_COMPARE(view.pressScale(revealTop), 1.0);
        QVERIFY(store.config().layout == DockLayout::revealTop);

        // Held down, a row keeps its look; released, it acts.
        const QRect row = view.controlFrame(quit).toAlignedRect();
        const QImage resting = view.grab(row).toImage();
        QSignalSpy performed(&view, &MenuBarPanelView::perform);
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        QCOMPARE(view.pressedControl(), quit);
        QCOMPARE(view.pressScale(quit), 1.0);
        QTest::qWait(100);
        QCOMPARE(view.grab(row).toImage(), resting);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        QCOMPARE(view.pressedControl(), -1);
        QCOMPARE(performed.size(), 1);
        QCOMPARE(performed.at(0).at(0).value<ShellCommand>(), ShellCommand::quit);
        store.setConfig(before);
    }

    // A widget that starts failing while the panel is open adds its row: the window grows with
    // it, so that Quit stays in view.
    void theStatusPanelFollowsValuesWhileOpen()
    {
        TestStore test;
        AppStore &store = test.create();
        store.add(u"analyticsGitHub"_s);
        const DockWidget widget = store.widgets().constLast();
        MenuBarPanel panel;
        panel.show(QRect(600, 0, 24, 24), store);
        const int opened = panel.window()->height();
        QCOMPARE(opened, panel.view()->sizeHint().height());

        RemoteValue failed;
        failed.failed = true;
        failed.subtitle = u"Update failed"_s;
        store.remoteValues().publish(widget.id, failed);
        QVERIFY(panel.view()->sizeHint().height() > opened);
        QCOMPARE(panel.window()->height(), panel.view()->sizeHint().height());
        const QRectF quit = panel.view()->commandFrame(ShellCommand::quit);
        QVERIFY(quit.bottom() <= panel.view()->height());
        panel.hide();
    }

    void theStatusPanelOnlyFadesInUnderReducedMotion_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }

    void theStatusPanelOnlyFadesInUnderReducedMotion()
    {
        QFETCH(bool, reduceMotion);
        MenuBarPanel panel;
        panel.setReduceMotion(reduceMotion);
        panel.show(QRect(600, 0, 24, 24), *m_store);
        QVERIFY(panel.window());
        auto *presentation = panel.window()->findChild<PanelPresentation *>();
        QVERIFY(presentation);
        QCOMPARE(presentation->progress(), 0.0);
        QCOMPARE(presentation->transform().isIdentity(), reduceMotion);
        panel.hide();
    }
};

QTEST_MAIN(ShellMenusTest)
#include "ShellMenusTest.moc"
