#include "ui/panels/sections/NotesSection.h"

#include "model/configuration/WidgetOption.h"
#include "platform/painting/ContinuousCorners.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/NoteEditor.h"
#include "ui/panels/sections/SectionKit.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString textKey = WidgetOption::text;
constexpr double cornerRadius = 8;
// A faint wash of the text's colour: white on a dark panel, black on a light one, where white
// would not show.
constexpr double fillOpacity = 0.04;

} // namespace

NotesSection::NotesSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);

    m_editor = new NoteEditor(this);
    m_editor->setAccessibleName(u"Note"_s);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFixedHeight(editorHeight);
    m_editor->setFont(
        Theme::font(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    // The rounded fill behind the editor is drawn by the section.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    QPalette clear = m_editor->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(clear);
    layout->addWidget(m_editor);

    QLabel *caption = mutedLabel(u"Saved automatically on this computer."_s, this);
    caption->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(caption);

    m_shown = m_panel.widget().options.value(textKey);
    m_editor->setText(m_shown);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &NotesSection::edited);
    connect(&m_panel, &WidgetPanel::changed, this, &NotesSection::evaluate);
}

void NotesSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = ContinuousCorners::roundedRect(QRectF(m_editor->geometry()), cornerRadius);
    painter.fillPath(shape, ThemeColor::primary().withAlpha(fillOpacity).resolve(SectionKit::scheme(*this)));
}

void NotesSection::evaluate()
{
    const QString option = m_panel.widget().options.value(textKey);
    if (option == m_shown) {
        return;
    }
    m_shown = option;
    // The section's own write coming back: the editor holds it already, and reading a long
    // note out of the editor again for every edit would cost as much as the edit.
    if (option == std::exchange(m_written, QString())) {
        return;
    }
    if (m_editor->plainText() != option) {
        const QSignalBlocker quiet(m_editor);
        m_editor->setText(option);
    }
}

QPlainTextEdit *NotesSection::editor() const
{
    return m_editor;
}

void NotesSection::edited()
{
    const QString text = m_editor->plainText();
    if (m_panel.widget().options.value(textKey) == text && m_panel.widget().options.contains(textKey)) {
        return;
    }
    m_written = text;
    m_panel.operations().set(m_panel.id(), textKey, text);
}
