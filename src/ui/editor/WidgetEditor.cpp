#include "ui/editor/WidgetEditor.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/configuration/WidgetOperations.h"
#include "services/editor/EditorSave.h"
#include "store/AppStore.h"
#include "ui/editor/EditorDraft.h"
#include "ui/editor/EditorOptionFields.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/AssetIcon.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int editorInset = 26;
constexpr int editorSpacing = 18;
constexpr int editorRowSpacing = 16;
constexpr int editorIconSize = 28;
constexpr int editorConnectedHeight = 635;
constexpr int editorPlainHeight = 430;

class EditorHeaderIcon : public QWidget
{
public:
    EditorHeaderIcon(const WidgetDefinition &definition, QWidget *parent)
        : QWidget(parent)
        , m_icon(definition, editorIconSize)
    {
        setFixedSize(editorIconSize, editorIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_icon.paint(painter, QRectF(rect()), SectionKit::scheme(*this));
    }

private:
    AssetIcon m_icon;
};

} // namespace

WidgetEditor::WidgetEditor(AppStore &store, const DockWidget &original, FilePicker *files, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_files(files)
    , m_original(original)
    , m_draft(new EditorDraft(original, this))
    , m_scroll(new QScrollArea(this))
    , m_error(new ToneLabel(QString(), ThemeColor::hue(ThemeColor::Hue::orange), this))
{
    const WidgetDefinition definition = Catalog::find(original.kind);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new EditorHeaderIcon(definition, this));
    QLabel *name = textLabel(u"Edit "_s + definition.name, Theme::TextSize::title, Theme::TextWeight::bold,
                             Theme::TextFace::rounded, this);
    header->addWidget(name);
    header->addStretch();

    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(2, 2, 2, 2);
    m_column->setSpacing(editorRowSpacing);
    // A display length of a long title; an untouched field keeps the title whole.
    m_title = new QLineEdit(DisplayText::clipped(original.title), content);
    m_title->setObjectName(u"title"_s);
    m_title->setPlaceholderText(u"Display name"_s);
    connect(m_title, &QLineEdit::textEdited, m_draft, &EditorDraft::setTitle);
    m_column->addWidget(m_title);
    m_error->setObjectName(u"error"_s);
    m_error->setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    m_error->setWordWrap(true);
    m_error->hide();
    m_column->addWidget(m_error);
    m_column->addStretch();
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    buildFields();
    connect(m_draft, &EditorDraft::reshaped, this, &WidgetEditor::buildFields);

    auto *cancel = new QPushButton(u"Cancel"_s, this);
    auto *save = new ProminentButton(u"Save"_s, this);
    save->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(save);
    connect(cancel, &QPushButton::clicked, this, &WidgetEditor::cancel);
    connect(save, &QPushButton::clicked, this, &WidgetEditor::save);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(editorInset, editorInset, editorInset, editorInset);
    layout->setSpacing(editorSpacing);
    layout->addLayout(header);
    layout->addWidget(new Divider(this));
    layout->addWidget(m_scroll, 1);
    layout->addLayout(buttons);
}

QString WidgetEditor::error() const
{
    return m_error->text();
}

int WidgetEditor::contentHeight(const QString &kind)
{
    return Catalog::find(kind).family == WidgetFamily::integration ? editorConnectedHeight
                                                                   : editorPlainHeight;
}

QSize WidgetEditor::sizeHint() const
{
    return QSize(contentWidth, contentHeight(m_original.kind));
}

void WidgetEditor::buildFields()
{
    // The old controls may be the ones whose signal asked for this: they go once it returns.
    if (m_fields) {
        m_fields->hide();
        m_fields->setParent(nullptr);
        m_fields->deleteLater();
    }
    m_fields = new QWidget(m_scroll->widget());
    auto *rows = new QVBoxLayout(m_fields);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(editorRowSpacing);
    EditorOptionFields::build(*m_draft, m_files, rows, m_fields);
    // Below the display name, above the error line.
    m_column->insertWidget(1, m_fields);
}

void WidgetEditor::save()
{
    DockWidget draft = m_draft->widget();
    try {
        EditorSave(m_store.keychain())
            .prepare(draft, m_original, { m_draft->token(), m_draft->tokenChanged() }, m_store.config());
    } catch (const DomainError &refusal) {
        // What the steps before the refusal made of the draft shows in the form.
        if (draft != m_draft->widget()) {
            m_draft->replace(draft);
        }
        showError(refusal.message());
        return;
    }
    // What the configuration would refuse is shown here, before the store is asked: the store's
    // own message line may hold something else the user has yet to read.
    try {
        WidgetOperations::update(m_store.config(), draft);
    } catch (const DomainError &refusal) {
        showError(refusal.message());
        return;
    }
    m_store.update(draft);
    // A widget removed while the editor was open has nothing left to fetch for.
    if (EditorSave::refreshes(draft) && WidgetOperations::isHeld(m_store.config(), draft.id)) {
        m_store.refresh(draft);
    }
    Q_EMIT closeRequested();
}

void WidgetEditor::showError(const QString &message)
{
    m_error->setText(message);
    m_error->show();
    // The line sits below the fields, often out of sight in a long form: it is scrolled to once
    // the form has made room for it.
    QTimer::singleShot(0, this, [this] {
        m_column->activate();
        m_scroll->ensureWidgetVisible(m_error, 0, editorRowSpacing);
    });
}

void WidgetEditor::cancel()
{
    Q_EMIT closeRequested();
}

void WidgetEditor::keyPressEvent(QKeyEvent *event)
{
    // What a field leaves unused reaches the editor: Return saves, Escape cancels, as a dialog's
    // default and cancel buttons do.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        save();
        return;
    case Qt::Key_Escape:
        cancel();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void WidgetEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Typing starts in the display name; the focus set before the editor was put in its window
    // does not survive the move.
    if (!isAncestorOf(window()->focusWidget())) {
        m_title->setFocus();
    }
}

void WidgetEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::canvas().resolve(SectionKit::scheme(*this)));
}
