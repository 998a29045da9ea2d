/*
 * Builds a small form around a copy of one widget and writes the edited copy back through the
 * store. Save puts the new title into the copy and passes it to AppStore::update, then reads the
 * store's error to learn the outcome. The editor never closes itself: both Cancel and a successful
 * save emit closeRequested.
 */
#include "ui/library/WidgetEditor.h"

#include "model/Catalog.h"
#include "model/DisplayText.h"
#include "store/AppStore.h"
#include "ui/theme/Theme.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

WidgetEditor::WidgetEditor(AppStore &store, const DockWidget &original, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_original(original)
    , m_title(new QLineEdit(DisplayText::clipped(original.title), this))
    , m_error(new QLabel(this))
{
    auto *kind = new QLabel(Catalog::find(original.kind).name, this);
    kind->setTextFormat(Qt::PlainText);
    kind->setFont(Theme::textFont(Theme::TextSize::title, Theme::TextWeight::bold, Theme::TextFace::rounded));
    // Plain text keeps the label from taking a message with angle brackets for rich text.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), m_title);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 24);
    layout->addWidget(kind);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &WidgetEditor::closeRequested);
    connect(save, &QPushButton::clicked, this, &WidgetEditor::save);
}

void WidgetEditor::save()
{
    // Starts from the copy taken when the editor opened, so everything except the title goes back
    // as it was.
    DockWidget widget = m_original;
    // The field holds only a display length of a long title: an untouched field keeps it whole.
    if (m_title->isModified()) {
        widget.title = m_title->text();
    }
    // The error belongs to the store and may be left from an earlier action. Clearing it first
    // means that an error found after the update comes from this save.
    m_store.setError(std::nullopt);
    m_store.update(widget);
    if (m_store.error()) {
        m_error->setText(*m_store.error());
        return;
    }
    Q_EMIT closeRequested();
}
