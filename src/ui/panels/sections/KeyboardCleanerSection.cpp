/*
 * Offers a button that starts the keyboard cleaner and a line for its error. The click goes
 * straight to the store's cleaner, and the outcome comes back through the cleaner's changed
 * signal, which makes evaluate() read the error again.
 */
#include "ui/panels/sections/KeyboardCleanerSection.h"

#include "services/system/KeyboardCleaner.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

KeyboardCleanerSection::KeyboardCleanerSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);
    QLabel *notice = mutedLabel(
        u"Pause keyboard input for 45 seconds while cleaning. Press Escape or click Finish to exit."_s, this);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    m_start = new ProminentButton(u"Start Cleaning…"_s, this);
    layout->addWidget(m_start, 0, Qt::AlignLeft);
    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    KeyboardCleaner &cleaner = m_panel.store().cleaner();
    connect(m_start, &QPushButton::clicked, &cleaner, &KeyboardCleaner::start);
    // Listens to the cleaner rather than the panel, because the error shown here is the cleaner's
    // state and not part of the widget.
    connect(&cleaner, &KeyboardCleaner::changed, this, &KeyboardCleanerSection::evaluate);
    evaluate();
}

void KeyboardCleanerSection::evaluate()
{
    const QString &error = m_panel.store().cleaner().error();
    m_error->setText(error);
    // A hidden label takes no room in the layout, so an empty error leaves no gap under the
    // button.
    m_error->setVisible(!error.isEmpty());
}
