#include "ui/panels/sections/TodoList.h"

#include "model/common/DisplayText.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Between the tick, the text and the remove button.
constexpr int partSpacing = Theme::defaultSpacing;
// The rows that changed, one by one up to this many; more are told as one stretch.
constexpr qsizetype rowsToldOneByOne = 64;
// What a line edit keeps between its edge and its text.
constexpr int fieldMargin = 2;
// The rows whose text stays laid out: more than a list shows at once.
constexpr qsizetype shownKept = 128;
// The first start of a text laid out to fill a row; twice as long each time it does not.
constexpr qsizetype firstLength = 64;

// The tick is a plain button beside the task's text: as large as that text.
double tickSide()
{
    return SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
}

double removeSide()
{
    return SymbolCatalog::side(Theme::pointSize(Theme::NamedStyle::caption));
}

// A drawn button's square: the symbol and a little room around it.
int buttonSide(double symbolSide)
{
    return int(std::ceil(symbolSide)) + 4;
}

QFont taskFont(bool completed)
{
    QFont font
        = Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard);
    font.setStrikeOut(completed);
    return font;
}

// A done task's text is muted, an open one primary, in the scheme the list is drawn in.
QColor taskColour(bool completed, const QWidget &list)
{
    return (completed ? ThemeColor::muted() : ThemeColor::primary()).resolve(SectionKit::scheme(list));
}

// The field a task is edited in: without a frame, on the row's own background.
QLineEdit *makeField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    field->setPlaceholderText(u"Task"_s);
    field->setAccessibleName(u"Task"_s);
    field->setFont(taskFont(false));
    QPalette clear = field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(clear);
    return field;
}

int fieldHeight()
{
    static const int height = [] {
        QLineEdit *field = makeField(nullptr);
        const int measured = field->sizeHint().height();
        delete field;
        return measured;
    }();
    return height;
}

// Where the parts of a row stand: the tick at its start, the remove button at its end, the field
// between them, each centred in the row's height.
struct RowParts
{
    QRect tick;
    QRect field;
    QRect remove;
};

RowParts partsOf(const QRect &row)
{
    const int tick = buttonSide(tickSide());
    const int remove = buttonSide(removeSide());
    const int fieldLeft = row.left() + tick + partSpacing;
    const int fieldRight = row.right() - remove - partSpacing;
    const int height = fieldHeight();
    return {
        QRect(row.left(), row.top() + (row.height() - tick) / 2, tick, tick),
        QRect(fieldLeft, row.top() + (row.height() - height) / 2, std::max(0, fieldRight - fieldLeft + 1),
              height),
        QRect(row.right() - remove + 1, row.top() + (row.height() - remove) / 2, remove, remove),
    };
}

int rowHeight()
{
    return std::max({ buttonSide(tickSide()), fieldHeight(), buttonSide(removeSide()) });
}

void setFieldLook(QLineEdit &field, bool completed, const QWidget &list)
{
    const QFont font = taskFont(completed);
    if (field.font() != font) {
        field.setFont(font);
    }
    const QColor text = taskColour(completed, list);
    if (field.palette().color(QPalette::Text) != text) {
        QPalette colours = field.palette();
        colours.setColor(QPalette::Text, text);
        field.setPalette(colours);
    }
}

} // namespace

// Draws a row as its parts look as controls: the symbols of the two buttons, and the text where
// and as a borderless line edit shows it, scrolled to its start. The row being edited shows its
// field instead of the text.
class TodoRowDelegate : public QStyledItemDelegate
{
public:
    explicit TodoRowDelegate(TodoList &list)
        : QStyledItemDelegate(&list)
        , m_list(list)
    {
    }

    // The field open in a row, while the row is there.
    QLineEdit *editor() const { return m_editing.isValid() ? m_editor.data() : nullptr; }
    QModelIndex editing() const { return m_editor ? QModelIndex(m_editing) : QModelIndex(); }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return { 0, rowHeight() + TodoList::rowGap };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const QRect frame = option.rect.adjusted(0, 0, 0, -TodoList::rowGap);
        const RowParts parts = partsOf(frame);
        const bool completed = index.data(TodoListModel::completedRole).toBool();
        const ColorScheme scheme = SectionKit::scheme(m_list);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const auto symbol = [&](const QRect &box, double side, const QString &name, const ThemeColor &colour,
                                TodoList::Part part) {
            QColor ink = Theme::controlInk(m_list, colour.resolve(scheme));
            if (m_list.isPressed(row, part)) {
                ink.setAlphaF(ink.alphaF() * 0.6);
            }
            QRectF square(0, 0, side, side);
            square.moveCenter(QRectF(box).center());
            SymbolCatalog::shared().draw(*painter, square, name, ink);
        };
        symbol(parts.tick, tickSide(), completed ? u"checkmark.circle.fill"_s : u"circle"_s,
               completed ? ThemeColor::hue(ThemeColor::Hue::mint) : ThemeColor::muted(), TodoList::tick);
        symbol(parts.remove, removeSide(), u"xmark"_s, ThemeColor::primary(), TodoList::remove);
        if (!m_list.indexWidget(index)) {
            paintText(*painter, parts.field, index, completed, option.palette);
        }
        if ((option.state & QStyle::State_HasFocus) && !m_list.indexWidget(index)) {
            painter->setPen(QPen(ThemeColor::electric().resolve(scheme), 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(frame).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        }
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        QLineEdit *field = makeField(parent);
        m_editor = field;
        m_editing = index;
        const QUuid id = index.data(TodoListModel::idRole).toUuid();
        TodoList *list = &m_list;
        // Every keystroke is the task's text: nothing waits for the editing to end.
        connect(field, &QLineEdit::textEdited, list,
                [list, id](const QString &text) { Q_EMIT list->edited(id, text); });
        return field;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *field = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // The same text keeps the caret and the selection where the user has them.
        if (field->text() != text) {
            field->setText(text);
            if (!field->hasFocus()) {
                field->setCursorPosition(0);
            }
        }
        setFieldLook(*field, index.data(TodoListModel::completedRole).toBool(), m_list);
    }

    // Each edit went to the list as it was typed.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(partsOf(option.rect.adjusted(0, 0, 0, -TodoList::rowGap)).field);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() == QEvent::ToolTip
            && partsOf(option.rect.adjusted(0, 0, 0, -TodoList::rowGap)).remove.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), u"Remove todo"_s, view->viewport());
            return true;
        }
        QToolTip::hideText();
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // A menu or another window taking the focus for a moment leaves the field open, with the
        // caret where it was: the base would commit and close it, so it does not see this event.
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) {
                return false; // clazy:exclude=base-class-event
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // As a line edit without a frame draws its text with the caret at the start: from its left
    // margin (to its right one for right-to-left text), centred on the line's height, clipped to
    // the field; the placeholder in its own colour when the text is empty.
    void paintText(QPainter &painter, const QRect &field, const QModelIndex &index, bool completed,
                   const QPalette &palette) const
    {
        const QFont font = taskFont(completed);
        const QFontMetrics metrics(font);
        const QRect line(field.left() + fieldMargin,
                         field.top() + (field.height() - metrics.height() + 1) / 2,
                         field.width() - 2 * fieldMargin, metrics.height());
        const QString text = index.data(Qt::DisplayRole).toString();
        painter.setClipRect(field);
        if (text.isEmpty()) {
            painter.setFont(font);
            painter.setPen(palette.color(QPalette::PlaceholderText));
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             metrics.elidedText(u"Task"_s, Qt::ElideRight, line.width()));
        } else {
            const QTextLayout &shown
                = shownStart(index.data(TodoListModel::idRole).toUuid(), text, font, line.width());
            const QTextLine first = shown.lineAt(0);
            const double left
                = shown.text().isRightToLeft() ? line.right() + 1 - first.naturalTextWidth() : line.left();
            painter.setPen(taskColour(completed, m_list));
            first.draw(&painter, QPointF(left, line.top()));
        }
        painter.setClipping(false);
    }

    // The start of the task's text that fills the width, laid out on one line: no more than a row
    // shows is shaped, and a row drawn again, as the list scrolls, is not shaped again.
    const QTextLayout &shownStart(const QUuid &id, const QString &text, const QFont &font, int width) const
    {
        const auto found = m_shown.constFind(id);
        if (found != m_shown.cend() && found->font == font && found->width == width
            && (found->text.constData() == text.constData() || found->text == text)) {
            return *found->layout;
        }
        if (m_shown.size() >= shownKept) {
            m_shown.clear();
        }
        const QString clipped = DisplayText::clipped(text);
        std::shared_ptr<QTextLayout> layout;
        for (qsizetype length = firstLength;; length *= 2) {
            qsizetype end = std::min(clipped.size(), length);
            if (end < clipped.size() && clipped.at(end - 1).isHighSurrogate()) {
                --end;
            }
            layout = std::make_shared<QTextLayout>(clipped.left(end), font);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout->setTextOption(option);
            layout->beginLayout();
            layout->createLine();
            layout->endLayout();
            if (end == clipped.size() || layout->lineAt(0).naturalTextWidth() > width) {
                break;
            }
        }
        m_shown.insert(id, { text, font, width, layout });
        return *layout;
    }

    struct Shown
    {
        QString text;
        QFont font;
        int width = 0;
        std::shared_ptr<QTextLayout> layout;
    };

    TodoList &m_list;
    mutable QPointer<QLineEdit> m_editor;
    mutable QPersistentModelIndex m_editing;
    // The rows drawn lately, by task.
    mutable QHash<QUuid, Shown> m_shown;
};

namespace {

bool sameTask(const TodoItem &a, const TodoItem &b)
{
    return a.completed == b.completed && a.text.size() == b.text.size()
        && (a.text.constData() == b.text.constData() || a.text == b.text);
}

} // namespace

const QString TodoList::editAction = u"Edit"_s;
const QString TodoList::removeAction = u"Remove todo"_s;

void TodoListModel::setItems(const QList<TodoItem> &items)
{
    if (items.constData() == m_items.constData() && items.size() == m_items.size()) {
        return;
    }
    const qsizetype before = m_items.size();
    const qsizetype after = items.size();
    qsizetype head = 0;
    while (head < before && head < after && m_items.at(head).id == items.at(head).id) {
        ++head;
    }
    qsizetype tail = 0;
    while (tail < before - head && tail < after - head
           && m_items.at(before - 1 - tail).id == items.at(after - 1 - tail).id) {
        ++tail;
    }
    // The rows kept that read differently now, by their place in the new list.
    QList<qsizetype> changed;
    for (qsizetype row = 0; row < head; ++row) {
        if (!sameTask(m_items.at(row), items.at(row))) {
            changed.append(row);
        }
    }
    for (qsizetype kept = 0; kept < tail; ++kept) {
        if (!sameTask(m_items.at(before - tail + kept), items.at(after - tail + kept))) {
            changed.append(after - tail + kept);
        }
    }
    if (before - tail > head) {
        beginRemoveRows({}, int(head), int(before - tail - 1));
        m_items.remove(head, before - tail - head);
        endRemoveRows();
    }
    if (after - tail > head) {
        // The rows put in, between the kept ones as they still read; what those read now is told
        // below.
        beginInsertRows({}, int(head), int(after - tail - 1));
        m_items = m_items.first(head) + items.mid(head, after - tail - head) + m_items.sliced(head);
        endInsertRows();
    }
    m_items = items;
    if (changed.size() <= rowsToldOneByOne) {
        for (const qsizetype row : std::as_const(changed)) {
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
        }
    } else {
        Q_EMIT dataChanged(index(int(changed.constFirst())), index(int(changed.constLast())));
    }
}

int TodoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TodoListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const TodoItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item.text;
    case idRole:
        return item.id;
    case completedRole:
        return item.completed;
    default:
        return {};
    }
}

Qt::ItemFlags TodoListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

TodoList::TodoList(int limit, QWidget *parent)
    : RowList(limit, rowGap, parent)
    , m_tasks(new TodoListModel(this))
    , m_rows(new TodoRowDelegate(*this))
{
    setItemDelegate(m_rows);
    setModel(m_tasks);
    setAccessibleName(u"Tasks"_s);
}

QRect TodoList::partRect(int row, Part part) const
{
    const QRect frame = rowRect(row);
    if (frame.isEmpty()) {
        return {};
    }
    const RowParts parts = partsOf(frame);
    switch (part) {
    case tick:
        return parts.tick;
    case text:
        return parts.field;
    case remove:
        return parts.remove;
    }
    return {};
}

QLineEdit *TodoList::editor() const
{
    // Until it is deleted, a field that closed is still the delegate's.
    QLineEdit *field = m_rows->editor();
    return field && indexWidget(m_rows->editing()) == field ? field : nullptr;
}

QLineEdit *TodoList::open(const QModelIndex &index)
{
    if (!indexWidget(index)) {
        edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    }
    auto *field = qobject_cast<QLineEdit *>(indexWidget(index));
    if (field) {
        field->setFocus(Qt::OtherFocusReason);
    }
    return field;
}

QUuid TodoList::idOf(int row) const
{
    return row >= 0 && row < m_tasks->rowCount() ? m_tasks->items().at(row).id : QUuid();
}

void TodoList::editRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    const QModelIndex index = m_tasks->index(row);
    setCurrentIndex(index);
    scrollTo(index);
    if (QLineEdit *field = open(index)) {
        field->end(false);
    }
}

QString TodoList::rowName(int row) const
{
    const QString task = row >= 0 && row < rowCount() ? m_tasks->items().at(row).text : QString();
    return task.isEmpty() ? u"Task"_s : DisplayText::clipped(task);
}

void TodoList::addRowState(int row, QAccessible::State &state) const
{
    state.checkable = true;
    state.checked = row >= 0 && row < rowCount() && m_tasks->items().at(row).completed;
}

QStringList TodoList::rowActions(int) const
{
    return { QAccessibleActionInterface::toggleAction(), editAction, removeAction };
}

void TodoList::doRowAction(int row, const QString &action)
{
    const QUuid id = idOf(row);
    if (id.isNull()) {
        return;
    }
    if (action == QAccessibleActionInterface::toggleAction()) {
        Q_EMIT toggled(id);
    } else if (action == editAction) {
        editRow(row);
    } else if (action == removeAction) {
        Q_EMIT removed(id);
    }
}

int TodoList::partAt(int row, const QPoint &point) const
{
    const RowParts parts = partsOf(QRect(QPoint(), rowRect(row).size()));
    if (parts.tick.contains(point)) {
        return tick;
    }
    if (parts.remove.contains(point)) {
        return remove;
    }
    // The text is edited from anywhere between the two buttons.
    if (point.x() > parts.tick.right() && point.x() < parts.remove.left()) {
        return text;
    }
    return noPart;
}

void TodoList::partPressed(int row, int part, const QPoint &point)
{
    if (part != text) {
        return;
    }
    // As in a field: the caret goes where the text was clicked.
    if (QLineEdit *field = open(m_tasks->index(row))) {
        const QPoint inField = point + rowRect(row).topLeft() - field->geometry().topLeft();
        field->setCursorPosition(field->cursorPositionAt(inField));
    }
}

void TodoList::partClicked(int row, int part)
{
    const QUuid id = idOf(row);
    if (part == tick) {
        Q_EMIT toggled(id);
    } else if (part == remove) {
        Q_EMIT removed(id);
    }
}

Qt::CursorShape TodoList::cursorOver(int, int part) const
{
    switch (part) {
    case tick:
    case remove:
        return Qt::PointingHandCursor;
    case text:
        return Qt::IBeamCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void TodoList::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    if (row >= 0 && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Space:
            Q_EMIT toggled(idOf(row));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            editRow(row);
            return;
        case Qt::Key_Delete:
            Q_EMIT removed(idOf(row));
            return;
        default:
            break;
        }
    }
    RowList::keyPressEvent(event);
}

void TodoList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles)
{
    RowList::dataChanged(topLeft, bottomRight, roles);
    // A stretch of rows told at once leaves an open field as it was: it follows its task here.
    if (topLeft == bottomRight) {
        return;
    }
    const QModelIndex editing = m_rows->editing();
    if (editing.isValid() && editing.row() >= topLeft.row() && editing.row() <= bottomRight.row()) {
        m_rows->setEditorData(m_rows->editor(), editing);
    }
}
