#include "ui/panels/sections/TodoSection.h"

#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Spaces and tabs only, as the add button judges the field.
QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t')) {
        ++start;
    }
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t')) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

TodoRow::TodoRow(const QUuid &id, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::heading));
    m_tick = new SymbolButton(u"circle"_s, ThemeColor::muted(), side, this);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setPlaceholderText(u"Task"_s);
    m_field->setAccessibleName(u"Task"_s);
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    m_remove = new SymbolButton(u"xmark"_s, ThemeColor::primary(),
                                SymbolCatalog::side(Theme::pointSize(Theme::NamedStyle::caption)), this);
    m_remove->setToolTip(u"Remove todo"_s);
    m_remove->setAccessibleName(u"Remove todo"_s);
    layout->addWidget(m_tick);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_remove);

    m_field->installEventFilter(this);

    connect(m_tick, &QAbstractButton::clicked, this, [this] { Q_EMIT toggled(m_id); });
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { Q_EMIT edited(m_id, text); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removed(m_id); });
}

void TodoRow::display(const QString &text, bool completed)
{
    if (m_field->text() != text) {
        m_field->setText(text);
        // A line edit scrolls to its caret, which setting the text puts at the end.
        if (!m_field->hasFocus()) {
            m_field->setCursorPosition(0);
        }
    }
    m_tick->setSymbol(completed ? u"checkmark.circle.fill"_s : u"circle"_s,
                      completed ? ThemeColor::hue(ThemeColor::Hue::mint) : ThemeColor::muted());
    QFont font
        = Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard);
    font.setStrikeOut(completed);
    m_field->setFont(font);
    m_completed = completed;
    applyColours();
}

bool TodoRow::eventFilter(QObject *watched, QEvent *event)
{
    // Once its editing ends, a task too long for the row shows its start again; a menu or
    // another window taking the focus for a moment leaves the caret where it was.
    if (watched == m_field && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            m_field->setCursorPosition(0);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TodoRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColours();
    }
}

void TodoRow::applyColours()
{
    // A done task's text is muted, an open one primary, in the scheme the row is drawn in.
    const QColor text
        = (m_completed ? ThemeColor::muted() : ThemeColor::primary()).resolve(SectionKit::scheme(*this));
    if (m_field->palette().color(QPalette::Text) == text) {
        return;
    }
    QPalette colours = m_field->palette();
    colours.setColor(QPalette::Text, text);
    m_field->setPalette(colours);
}

QAbstractButton *TodoRow::tick() const
{
    return m_tick;
}

QAbstractButton *TodoRow::removeButton() const
{
    return m_remove;
}

TodoSection::TodoSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *entryLine = new QHBoxLayout;
    m_entry = new QLineEdit(this);
    m_entry->setPlaceholderText(u"What needs doing?"_s);
    m_entry->setAccessibleName(u"New todo"_s);
    m_add = new SymbolPushButton(u"plus"_s, this);
    m_add->setAccessibleName(u"Add todo"_s);
    m_add->setToolTip(u"Add todo"_s);
    entryLine->addWidget(m_entry, 1);
    entryLine->addWidget(m_add);
    layout->addLayout(entryLine);

    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    m_scroll = new BoundedScroll(rows, listLimit, this);
    layout->addWidget(m_scroll);

    m_empty = mutedLabel(u"Clear your head. Add your first task."_s, this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 24, 0, 24);
    layout->addWidget(m_empty);

    connect(m_entry, &QLineEdit::returnPressed, this, &TodoSection::add);
    connect(m_entry, &QLineEdit::textChanged, this, &TodoSection::updateAddButton);
    connect(m_add, &QPushButton::clicked, this, &TodoSection::add);
    connect(&m_panel, &WidgetPanel::changed, this, &TodoSection::evaluate);
    updateAddButton();
    evaluate();
}

QList<TodoRow *> TodoSection::rows() const
{
    QList<TodoRow *> result;
    for (int index = 0; index < m_rows->count(); ++index) {
        if (auto *row = qobject_cast<TodoRow *>(m_rows->itemAt(index)->widget())) {
            result.append(row);
        }
    }
    return result;
}

void TodoSection::add()
{
    m_panel.store().addTodo(m_entry->text());
    m_entry->clear();
}

void TodoSection::updateAddButton()
{
    m_add->setEnabled(!trimmedBlanks(m_entry->text()).isEmpty());
}

void TodoSection::evaluate()
{
    const QList<TodoItem> &todos = m_panel.store().config().todos;
    // Rows are kept by task, so a field being edited keeps its cursor.
    QHash<QUuid, TodoRow *> kept;
    for (const TodoItem &item : todos) {
        if (kept.contains(item.id)) {
            continue;
        }
        TodoRow *row = m_byId.take(item.id);
        if (!row) {
            row = new TodoRow(item.id, m_rows->parentWidget());
            connect(row, &TodoRow::toggled, this,
                    [this](const QUuid &id) { m_panel.operations().toggleTodo(id); });
            connect(row, &TodoRow::edited, this, &TodoSection::edit);
            connect(row, &TodoRow::removed, this, &TodoSection::remove);
        }
        m_rows->removeWidget(row);
        m_rows->addWidget(row);
        row->display(item.text, item.completed);
        row->setVisible(true);
        kept.insert(item.id, row);
    }
    for (TodoRow *gone : std::as_const(m_byId)) {
        m_rows->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_byId = kept;
    m_empty->setVisible(todos.isEmpty());
    m_rows->parentWidget()->adjustSize();
    m_scroll->updateGeometry();
}

void TodoSection::edit(const QUuid &id, const QString &text)
{
    DockConfiguration configuration = m_panel.store().config();
    for (TodoItem &item : configuration.todos) {
        if (item.id == id) {
            item.text = text;
            m_panel.store().setConfig(std::move(configuration));
            return;
        }
    }
}

void TodoSection::remove(const QUuid &id)
{
    DockConfiguration configuration = m_panel.store().config();
    configuration.todos.removeIf([&id](const TodoItem &item) { return item.id == id; });
    m_panel.store().setConfig(std::move(configuration));
}
