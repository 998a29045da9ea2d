#include "ui/editor/WidgetEditor.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/configuration/WidgetOperations.h"
#include "services/connection/Cancellation.h"
#include "services/connection/Keychain.h"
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
#include <QPointer>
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

// Hands the checked widget to the store and fetches its data again where it shows remote data.
void editorApply(AppStore &store, const DockWidget &draft)
{
    store.update(draft);
    // A widget removed while the editor was open has nothing left to fetch for.
    if (EditorSave::refreshes(draft) && WidgetOperations::isHeld(store.config(), draft.id)) {
        store.refresh(draft);
    }
}

// Writes the credential; the failure's sentence, empty when it was written.
QCoro::Task<QString> editorCredentialSaved(Keychain &keychain, EditorSave::CredentialWrite credential)
{
    try {
        QCoro::Task<> saving = keychain.save(credential.text, credential.account);
        co_await saving;
    } catch (const DomainError &error) {
        co_return error.message();
    } catch (const TaskCancelled &) {
        co_return u"The credential was not saved. Save again."_s;
    }
    co_return QString();
}

} // namespace

WidgetEditor::WidgetEditor(AppStore &store, const DockWidget &original, FilePicker *files, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_files(files)
    , m_original(original)
    , m_draft(new EditorDraft(original, this))
    , m_scroll(new QScrollArea(this))
    , m_error(new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this))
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
    m_title->setAccessibleName(u"Display name"_s);
    connect(m_title, &QLineEdit::textEdited, m_draft, &EditorDraft::setTitle);
    m_column->addWidget(m_title);
    m_error->setObjectName(u"error"_s);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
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
    m_save = new ProminentButton(u"Save"_s, this);
    m_save->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::defaultSpacing);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_save);
    connect(cancel, &QPushButton::clicked, this, &WidgetEditor::cancel);
    connect(m_save, &QPushButton::clicked, this, &WidgetEditor::save);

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
    if (m_saving) {
        return;
    }
    DockWidget draft = m_draft->widget();
    std::optional<EditorSave::CredentialWrite> credential;
    try {
        credential = EditorSave().prepare(draft, m_original, { m_draft->token(), m_draft->tokenChanged() },
                                          m_store.config());
    } catch (const DomainError &refusal) {
        // What the steps before the refusal made of the draft shows in the form.
        if (draft != m_draft->widget()) {
            m_draft->replace(draft);
        }
        showError(refusal.message());
        return;
    }
    // Checked before the keyring is written, so a refused widget leaves no credential behind.
    if (!accepted(draft)) {
        return;
    }
    if (!credential) {
        apply(draft);
        return;
    }
    m_saving = true;
    m_save->setText(u"Saving\u2026"_s);
    m_save->setEnabled(false);
    // The store outlives every editor: an editor closed meanwhile is simply not told.
    QPointer<WidgetEditor> editor(this);
    AppStore *store = &m_store;
    QCoro::connect(editorCredentialSaved(m_store.keychain(), *credential), store,
                   [editor, store, draft](const QString &failure) {
                       if (editor) {
                           editor->credentialSaved(draft, failure);
                       } else if (!failure.isEmpty()) {
                           store->setError(failure);
                       } else {
                           editorApply(*store, draft);
                       }
                   });
}

void WidgetEditor::credentialSaved(const DockWidget &draft, const QString &failure)
{
    m_saving = false;
    m_save->setText(u"Save"_s);
    m_save->setEnabled(true);
    if (!failure.isEmpty()) {
        showError(failure);
        return;
    }
    // The configuration may have changed while the keyring worked.
    if (accepted(draft)) {
        apply(draft);
    }
}

bool WidgetEditor::accepted(const DockWidget &draft)
{
    // What the configuration would refuse is shown here, before the store is asked: the store's
    // own message line may hold something else the user has yet to read.
    try {
        WidgetOperations::update(m_store.config(), draft);
    } catch (const DomainError &refusal) {
        showError(refusal.message());
        return false;
    }
    return true;
}

void WidgetEditor::apply(const DockWidget &draft)
{
    editorApply(m_store, draft);
    Q_EMIT closeRequested();
}

void WidgetEditor::showError(const QString &message)
{
    m_error->setText(DisplayText::clipped(message));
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
