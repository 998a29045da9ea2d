/*
 * Drives a StatusItem as a desktop does, over D-Bus, with a status area watcher that the test runs
 * itself. initTestCase wires the item to a panel: a request from the item toggles the panel, and
 * an opening menu hides it. The menu tests read the GetLayout reply into a tree of MenuNode and
 * search it by label. The slots share one store, item and panel, so those that open the panel or
 * choose the classic menu undo that before they end. Answers arrive through the event loop, which
 * is why most checks poll.
 */
#include "support/StatusAreaWatcher.h"
#include "support/TestStore.h"
#include "ui/shell/MenuBarPanel.h"
#include "ui/shell/StatusItem.h"

#include <QAbstractNativeEventFilter>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <functional>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// One entry of a menu as the desktop reads it.
struct MenuNode
{
    // Sent back in an Event call to say which entry was clicked.
    int id = 0;
    // A property left out stands for its default, so each lookup has to supply that default
    // itself.
    QVariantMap properties;
    QList<MenuNode> children;

    // The label as the desktop shows it: an underscore marks the next character as the access key.
    QString label() const
    {
        const QString marked = properties.value(u"label"_s).toString();
        QString shown;
        // Drops an underscore and keeps whatever follows it: "_Quit" gives "Quit" and "a__b" gives
        // "a_b". One at the very end stays, as nothing follows it.
        for (qsizetype i = 0; i < marked.size(); ++i) {
            if (marked.at(i) == u'_' && i + 1 < marked.size()) {
                ++i;
            }
            shown.append(marked.at(i));
        }
        return shown;
    }
};

// Reads must follow the order on the wire: id, properties, then the array of children. Each child
// comes wrapped in a variant that holds a structure of the same shape, so the function calls
// itself on it.
MenuNode readNode(const QDBusArgument &argument)
{
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.append(readNode(qvariant_cast<QDBusArgument>(child.variant())));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

// Searches depth first, the node itself before its children, and returns the first match. The
// pointer leads into the caller's tree and is good only as long as that tree is.
const MenuNode *findMenuNode(const MenuNode &node, const QString &label)
{
    if (node.label() == label) {
        return &node;
    }
    for (const MenuNode &child : node.children) {
        if (const MenuNode *found = findMenuNode(child, label)) {
            return found;
        }
    }
    return nullptr;
}

// Counts the window server's word that a window got or lost the keyboard, as the program
// receives it.
class KeyboardWatch : public QAbstractNativeEventFilter
{
public:
    explicit KeyboardWatch(WId window)
        : m_window(xcb_window_t(window))
    {
        // From here on the filter sees native events before Qt handles them, so only focus changes
        // after construction are counted.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~KeyboardWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    int gained() const { return m_gained; }
    int lost() const { return m_lost; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks an event sent by another client; masking it off leaves the plain event
        // type to compare.
        const int kind = event->response_type & 0x7f;
        // Both focus events have the same layout in xcb, so one cast serves for either. The field
        // named event holds the window concerned.
        if ((kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT)
            && reinterpret_cast<const xcb_focus_in_event_t *>(event)->event == m_window) {
            ++(kind == XCB_FOCUS_IN ? m_gained : m_lost);
        }
        // False lets the event go on to Qt, whose own focus handling is what the test is about.
        return false;
    }

private:
    xcb_window_t m_window;
    int m_gained = 0;
    int m_lost = 0;
};

// Holds the program up as a window is about to show.
class HeldUpShowing : public QObject
{
public:
    explicit HeldUpShowing(QWidget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    ~HeldUpShowing() override { m_window->removeEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Qt sends Show before it maps the window. Sleeping here blocks the main thread, so no
            // event is handled in the meantime.
            QThread::msleep(300);
        }
        return false;
    }

private:
    // Not owned; the window must outlive this object, whose destructor still uses it.
    QWidget *m_window;
};

} // namespace

class StatusItemTrayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        // The watcher has to be on the bus before the item is made visible below, or there would
        // be nothing for the item to register with.
        m_area = std::make_unique<StatusAreaWatcher::Running>();
        QVERIFY2(m_area->isRegistered(), "run on a private session bus (tests/support/with-session-bus.sh)");
        m_watcher = &m_area->watcher();
        m_bus = &m_area->bus();

        m_store = &m_test.create();
        m_item = std::make_unique<StatusItem>(*m_store);
        // The panel is the context object, so the connection ends with the panel.
        connect(m_item.get(), &StatusItem::panelRequested, &m_panel,
                [this](const QRect &area) { m_panel.toggle(area, *m_store); });
        connect(m_item.get(), &StatusItem::menuOpening, &m_panel, &MenuBarPanel::hide);
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        m_item->setVisible(true);
        // Registration arrives over the bus. Once exactly one item is listed, itemService() can
        // address it.
        QTRY_COMPARE(m_watcher->items().size(), 1);
    }

    void cleanupTestCase()
    {
        // The item goes first, while the watcher and the bus it registered on are still there.
        m_item.reset();
        m_area.reset();
    }

    void activatingTheItemTogglesThePanel()
    {
        QVERIFY(!m_panel.isShowing());
        activate();
        QTRY_VERIFY(m_panel.isShowing());
        QTRY_VERIFY(m_panel.window() && m_panel.window()->isVisible());
        activate();
        QTRY_VERIFY(!m_panel.isShowing());
        // Closing hides the window but keeps it, so window() can still be used here.
        QVERIFY(!m_panel.window()->isVisible());
        activate();
        QTRY_VERIFY(m_panel.isShowing());
        m_panel.hide();
    }

    // On a busy machine the word that the panel lost the keyboard as it closed can reach the
    // program only after the panel opened again: it must not close the new showing.
    void aPanelOpenedAgainRightAfterClosingStaysOpen()
    {
        activate();
        QTRY_VERIFY(m_panel.isShowing());
        QWindow *panel = m_panel.window()->windowHandle();
        QTRY_COMPARE(QGuiApplication::focusWindow(), panel);
        // Made while the panel already has the keyboard, so gained() stays 0 until the panel is
        // opened again.
        KeyboardWatch keyboard(m_panel.window()->winId());
        activate();
        QTRY_VERIFY(!m_panel.isShowing());
        // The loss must have come in before the panel reopens; otherwise the order of events under
        // test would not occur.
        QTRY_VERIFY2(keyboard.lost() > 0, "the closed panel never lost the keyboard");

        // Opened again at once, and held up as a busy machine holds a program up just as the
        // window goes on the screen: the loss is old news by the time the panel has the keyboard.
        {
            HeldUpShowing held(m_panel.window());
            // Called directly, not through activate(), so the panel is shown within this call
            // while the filter is in place, with no trip over the bus.
            m_panel.toggle(QRect(), *m_store);
        }
        QTRY_VERIFY2(keyboard.gained() > 0, "the panel opened again never got the keyboard");
        QTRY_COMPARE(QGuiApplication::focusWindow(), panel);
        // By now both the loss and the new gain have come in, and neither may have closed the
        // panel.
        QVERIFY(m_panel.isShowing());
        QVERIFY(m_panel.window()->isVisible());
        m_panel.hide();
    }

    void withTheClassicMenuChosenActivatingOpensTheMenu()
    {
        // The panel is open: the menu closes it first.
        activate();
        QTRY_VERIFY(m_panel.isShowing());
        // A copy: nothing changes in the store until setConfig() puts the whole configuration
        // back.
        DockConfiguration configuration = m_store->config();
        DesktopOptions options = configuration.desktopOptions();
        options.classicMenu = true;
        configuration.setDesktopOptions(options);
        m_store->setConfig(configuration);

        activate();
        QTRY_VERIFY(m_item->menu().isVisible());
        // No polling here: the panel must already be closed when the menu is visible.
        QVERIFY(!m_panel.isShowing());
        m_item->menu().hide();

        // The store is shared, and later slots count on a click opening the panel.
        options.classicMenu = false;
        configuration.setDesktopOptions(options);
        m_store->setConfig(configuration);
    }

    void theClassicMenuTicksExactlyOneLayout_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<QString>("title");
        QTest::newRow("fixed") << DockLayout::fixed << u"Fixed"_s;
        QTest::newRow("floating") << DockLayout::floating << u"Floating"_s;
        QTest::newRow("reveal on top") << DockLayout::revealTop << u"Reveal on Top"_s;
        // Qt reads a single ampersand in an action's text as the access key mark, so this is the
        // title that could lose a character on its way to the desktop.
        QTest::newRow("an ampersand stays one") << DockLayout::replaceAutoHide << u"Replace & Auto-Hide"_s;
    }

    void theClassicMenuTicksExactlyOneLayout()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QString, title);
        DockConfiguration configuration = m_store->config();
        configuration.layout = layout;
        m_store->setConfig(configuration);

        // Each try reads the menu afresh, since a change reaches the exported menu with a delay.
        // Comparing the whole list also fails when a second layout is ticked.
        QTRY_COMPARE_WITH_TIMEOUT(tickedLayouts(), QStringList { title }, 10000);
    }

    // The desktop draws the item's menu from what it reads: the classic menu's items in order,
    // the keys of Settings…, Add Widgets… (under Help) and Quit, and items that work from there.
    void theExportedMenuIsTheClassicMenu()
    {
        std::optional<MenuNode> menu;
        // The assignment keeps the last menu read. Waiting for Help makes sure the menu has been
        // filled, and allows the lookup of Help further down to go without a null check.
        QTRY_VERIFY_WITH_TIMEOUT((menu = exportedMenu()) && findMenuNode(*menu, u"Help"_s), 10000);
        QStringList top;
        for (const MenuNode &entry : menu->children) {
            if (entry.properties.value(u"visible"_s, true).toBool()) {
                top.append(entry.properties.value(u"type"_s).toString() == u"separator" ? u"-"_s
                                                                                        : entry.label());
            }
        }
        QStringList classic { u"Settings…"_s, u"-"_s, u"Layout"_s, u"Help"_s, u"-"_s, u"Quit Halvorn"_s };
        if (!m_store->config().onboardingComplete) {
            classic.prepend(u"Continue Setup…"_s);
        }
        QCOMPARE(top, classic);

        QStringList keyed;
        // A std::function because the lambda has to call itself. It visits a node before its
        // children, so the entry under Help comes between Settings… and Quit.
        const std::function<void(const MenuNode &)> walk = [&](const MenuNode &node) {
            if (node.properties.contains(u"shortcut"_s)) {
                keyed.append(node.label());
            }
            for (const MenuNode &child : node.children) {
                walk(child);
            }
        };
        walk(*menu);
        QCOMPARE(keyed, (QStringList { u"Settings…"_s, u"Add Widgets…"_s, u"Quit Halvorn"_s }));

        QSignalSpy commands(m_item.get(), &StatusItem::command);
        const MenuNode *library = findMenuNode(*findMenuNode(*menu, u"Help"_s), u"Add Widgets…"_s);
        QVERIFY(library);
        QDBusMessage click = QDBusMessage::createMethodCall(itemService(), u"/MenuBar"_s,
                                                            u"com.canonical.dbusmenu"_s, u"Event"_s);
        // The types have to match the call's signature: int, string, variant, unsigned int.
        // Without the QDBusVariant wrapper the data would go out as a plain string.
        click << library->id << u"clicked"_s << QVariant::fromValue(QDBusVariant(QString())) << 0u;
        m_bus->asyncCall(click);
        QTRY_COMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).at(0).value<ShellCommand>(), ShellCommand::library);
    }

private:
    QString itemService() const { return m_watcher->items().value(0); }

    // What the desktop does on a plain click of the item.
    void activate()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(itemService(), u"/StatusNotifierItem"_s,
                                                           u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
        call << 10 << 10;
        // Not a blocking call: the item lives on this same thread and could not answer while the
        // thread waited. Callers poll for the effect instead.
        m_bus->asyncCall(call);
    }

    // The layouts the exported menu shows ticked.
    QStringList tickedLayouts()
    {
        const std::optional<MenuNode> menu = exportedMenu();
        const MenuNode *submenu = menu ? findMenuNode(*menu, u"Layout"_s) : nullptr;
        if (!submenu) {
            return { u"(no layout menu)"_s };
        }
        QStringList ticked;
        for (const MenuNode &entry : submenu->children) {
            // An entry with no toggle-state gives 0 and so counts as not ticked.
            if (entry.properties.value(u"toggle-state"_s).toInt() == 1) {
                ticked.append(entry.label());
            }
        }
        return ticked;
    }

    // The item's menu as the desktop reads it, or none while it cannot be read.
    std::optional<MenuNode> exportedMenu()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(itemService(), u"/MenuBar"_s,
                                                           u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
        // Asks from the root entry 0, down through all levels (-1), with an empty list of names
        // meaning every property.
        call << 0 << -1 << QStringList();
        QDBusPendingCall pending = m_bus->asyncCall(call);
        // qWaitFor keeps the event loop turning so that the item can answer. A timeout or an error
        // gives no menu, and the polling callers try again.
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000) || pending.isError()) {
            return std::nullopt;
        }
        const QList<QVariant> reply = pending.reply().arguments();
        // A proper reply has two parts, a revision number and then the root entry.
        if (reply.size() != 2) {
            return std::nullopt;
        }
        return readNode(qvariant_cast<QDBusArgument>(reply.at(1)));
    }

    // Members are destroyed from the last to the first, so the panel and the item go before the
    // store's holder and the watcher. The two plain pointers below lead into this object and are
    // no longer valid once cleanupTestCase resets it.
    std::unique_ptr<StatusAreaWatcher::Running> m_area;
    StatusAreaWatcher *m_watcher = nullptr;
    QDBusConnection *m_bus = nullptr;
    TestStore m_test;
    AppStore *m_store = nullptr;
    std::unique_ptr<StatusItem> m_item;
    MenuBarPanel m_panel;
};

QTEST_MAIN(StatusItemTrayTest)
#include "StatusItemTrayTest.moc"
