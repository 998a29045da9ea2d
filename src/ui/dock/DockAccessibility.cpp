/*
 * Builds the accessible tree of a dock on demand from the view's current layout. The factory makes
 * a DockViewAccessible for a view, which lists the row through itemsOf and creates a
 * DockItemAccessible when an item is first asked for. An item holds a key rather than an index and
 * finds its place again for each question, so it stays right while tiles and apps come, go and
 * change places. Presses go back to the view's gestures.
 */
#include "ui/dock/DockAccessibility.h"

#include "ui/dock/DockGestures.h"
#include "ui/dock/DockItemNames.h"
#include "ui/dock/DockView.h"
#include "ui/theme/WordsSurface.h"
#include "ui/tiles/host/WidgetTile.h"
#include "ui/tiles/host/WidgetTileContent.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An item of the row, by what stays the same while the row changes around it.
struct ItemKey
{
    // Only the field that belongs to the kind is set; the others keep their defaults, or equal
    // items would not compare equal.
    DockTarget::Kind kind = DockTarget::Kind::none;
    QUuid widget;
    qint32 pid = 0;

    bool operator==(const ItemKey &) const = default;
};

// Covers the same fields as the comparison, as the hash of interfaces needs.
size_t qHash(const ItemKey &key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), key.widget, key.pid);
}

// The items of the view in the order they stand along the row.
QList<ItemKey> itemsOf(const DockView &view)
{
    const DockRowLayout::Row &row = view.layout().row();
    // Left edges paired with keys: tiles at 10 and 120 and an app at 80 come out as tile, app,
    // tile.
    QList<std::pair<double, ItemKey>> placed;
    for (qsizetype i = 0; i < row.widgets.size(); ++i) {
        placed.append({ row.tiles.at(i).left(), { DockTarget::Kind::tile, row.widgets.at(i).id, 0 } });
    }
    // The row's ids and the view's apps are separate lists, so the shorter one ends the loop;
    // target() keeps to the same limit.
    for (qsizetype i = 0; i < row.appIds.size() && i < qsizetype(view.apps().size()); ++i) {
        placed.append({ row.apps.at(i).left(), { DockTarget::Kind::app, {}, row.appIds.at(i) } });
    }
    placed.append({ row.add.left(), { DockTarget::Kind::add, {}, 0 } });
    // Compares the edges alone, since keys have no order; items with equal edges stay in the order
    // they were added.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<ItemKey> keys;
    for (const auto &[x, key] : std::as_const(placed)) {
        keys.append(key);
    }
    return keys;
}

// The words and numbers of a text.
QSet<QString> wordsOf(const QString &text)
{
    // Splits at each run of characters that are neither letters nor numbers: "CPU 45%" gives "CPU"
    // and "45", and a lone dash gives nothing.
    static const QRegularExpression between(u"[^\\p{L}\\p{N}]+"_s);
    const QStringList words = text.split(between, Qt::SkipEmptyParts);
    return QSet<QString>(words.cbegin(), words.cend());
}

// What a tile shows, in words: what it draws as a picture, then the words it draws that the
// picture's words do not already say (a gauge's figure, told with its unit, or its dash for no
// reading).
QString describe(const WidgetTile &tile, const QWidget &view)
{
    QStringList parts;
    const QString label = tile.content().view().accessibleLabel();
    if (!label.isEmpty()) {
        parts.append(label);
    }
    WordsSurface surface(tile.size(), view.logicalDpiX(), view.logicalDpiY());
    {
        // The scope ends the painter before the words are read from the surface.
        QPainter painter(&surface);
        const_cast<WidgetTile &>(tile).paint(painter);
    }
    const QSet<QString> said = wordsOf(label);
    for (const QString &drawn : surface.words()) {
        const QSet<QString> words = wordsOf(drawn);
        // A text without words is told if there is a label at all; otherwise the label must hold
        // each of its words, in whatever order. After the label "CPU 45 percent", "45%" is left
        // out and "3 GHz" is added.
        const bool told = words.isEmpty() ? !label.isEmpty() : said.contains(words);
        if (!told) {
            parts.append(drawn);
        }
    }
    return parts.join(u", "_s);
}

// Belongs to no QObject, so no object's end removes it: DockViewAccessible registers it and
// deletes it.
class DockItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    DockItemAccessible(DockView *view, const ItemKey &key)
        : m_view(view)
        , m_key(key)
    {
    }

    // Turns false when the view is gone or the item has left the row, though a client may still
    // hold the interface.
    bool isValid() const override { return m_view && itemsOf(*m_view).contains(m_key); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override { }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text kind) const override
    {
        const std::optional<DockTarget> target = this->target();
        if (!target) {
            return {};
        }
        const DockRowLayout::Row &row = m_view->layout().row();
        if (kind == QAccessible::Name) {
            switch (target->kind) {
            case DockTarget::Kind::tile:
                return DockItemNames::widget(row.widgets.at(target->index));
            case DockTarget::Kind::app:
                // The index was found in the row's ids, so this relies on the view's apps standing
                // in the same order.
                return DockItemNames::app(m_view->apps().at(size_t(target->index)).app);
            default:
                return DockItemNames::addButton();
            }
        }
        if (kind == QAccessible::Description && target->kind == DockTarget::Kind::tile) {
            const WidgetTile *tile = m_view->tile(m_key.widget);
            return tile ? describe(*tile, *m_view) : QString();
        }
        return {};
    }

    // Follows the item while it moves: a tile's frame is taken as drawn, and the app and add
    // button frames get their current shift added. Empty when the item is gone.
    QRect rect() const override
    {
        const std::optional<DockTarget> target = this->target();
        if (!target) {
            return {};
        }
        QRectF frame;
        switch (target->kind) {
        case DockTarget::Kind::tile:
            frame = m_view->drawnTileFrame(m_key.widget);
            break;
        case DockTarget::Kind::app:
            frame = m_view->appFrame(target->index).translated(m_view->layout().appShift(target->index), 0);
            break;
        default:
            frame = m_view->addButtonFrame().translated(m_view->layout().add().shift.value(), 0);
            break;
        }
        const QRect pixels = m_view->pixelsOf(frame);
        // Only the corner is mapped, as going to global coordinates moves the rectangle without
        // changing its size.
        return QRect(m_view->mapToGlobal(pixels.topLeft()), pixels.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_view || !m_view->isVisible();
        // An item that has left the row has an empty rectangle and so counts as offscreen.
        state.offscreen = state.invisible || rect().isEmpty();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast moves the pointer to the action base; a plain this, passed as void, would point
        // at the first base instead.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &action) override
    {
        // The item may have left the row since the client found it; the press then does nothing.
        if (const std::optional<DockTarget> target = this->target(); target && action == pressAction()) {
            m_view->gestures().click(*target);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Turns the key into the item's present index, which holds only until the row changes. With
    // the ids 310, 422 and 518, pid 422 gives 1; once 310 has quit it gives 0.
    std::optional<DockTarget> target() const
    {
        if (!m_view) {
            return std::nullopt;
        }
        const DockRowLayout::Row &row = m_view->layout().row();
        switch (m_key.kind) {
        case DockTarget::Kind::tile:
            if (const int index = m_view->layout().indexOf(m_key.widget); index >= 0) {
                return DockTarget { DockTarget::Kind::tile, index };
            }
            break;
        case DockTarget::Kind::app:
            if (const qsizetype index = row.appIds.indexOf(m_key.pid);
                index >= 0 && index < qsizetype(m_view->apps().size())) {
                return DockTarget { DockTarget::Kind::app, int(index) };
            }
            break;
        case DockTarget::Kind::add:
            return DockTarget { DockTarget::Kind::add, 0 };
        default:
            break;
        }
        return std::nullopt;
    }

    // Becomes null with the view, which an item can outlast in a client's hands.
    QPointer<DockView> m_view;
    ItemKey m_key;
};

class DockViewAccessible : public QAccessibleWidget
{
public:
    explicit DockViewAccessible(DockView *view)
        : QAccessibleWidget(view, QAccessible::ToolBar, u"Dock"_s)
    {
    }

    ~DockViewAccessible() override
    {
        // Without this the items would stay in Qt's registry after the view's interface is gone.
        for (const QAccessible::Id id : std::as_const(m_items)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return int(itemsOf(view()).size()); }

    // Gives an item the same interface whatever its index, so a client sees it move rather than be
    // replaced.
    QAccessibleInterface *child(int index) const override
    {
        const QList<ItemKey> items = itemsOf(view());
        if (index < 0 || index >= items.size()) {
            return nullptr;
        }
        const ItemKey &key = items.at(index);
        if (const auto found = m_items.constFind(key); found != m_items.cend()) {
            // The id may no longer lead to an interface; a new one is then made and its id takes
            // the old one's place.
            if (QAccessibleInterface *item = QAccessible::accessibleInterface(*found)) {
                return item;
            }
        }
        auto *item = new DockItemAccessible(&view(), key);
        m_items.insert(key, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    // Finds the key by the interface's address, then its place in the row as it is now; -1 also
    // for a known item that has left.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child) {
                return int(itemsOf(view()).indexOf(it.key()));
            }
        }
        return -1;
    }

private:
    DockView &view() const { return *static_cast<DockView *>(widget()); }

    // Filled by child(), which is const, hence mutable. Entries of items that left stay, so one
    // that returns gets its old interface back.
    mutable QHash<ItemKey, QAccessible::Id> m_items;
};

QAccessibleInterface *dockFactory(const QString &className, QObject *object)
{
    // The class name is what makes the cast below valid; null leaves other objects to Qt's other
    // factories.
    if (className == "DockView"_L1 && object && object->isWidgetType()) {
        return new DockViewAccessible(static_cast<DockView *>(object));
    }
    return nullptr;
}

} // namespace

namespace DockAccessibility {

void install()
{
    // The initialiser of a local static runs once, even when calls come from several threads.
    static const bool installed = [] {
        QAccessible::installFactory(dockFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace DockAccessibility
