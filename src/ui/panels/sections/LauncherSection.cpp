/*
 * Keeps two buttons in step with the path stored in the widget's options. Choosing goes through
 * the store, which is given the widget, and evaluate() updates both buttons when the panel reports
 * a change. Opening reads the path afresh at the time of the call.
 */
#include "ui/panels/sections/LauncherSection.h"

#include "model/configuration/WidgetOption.h"
#include "platform/Opener.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/AppsSection.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LauncherSection::LauncherSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);
    m_open = new QPushButton(this);
    m_choose = new QPushButton(this);
    layout->addWidget(m_open, 0, Qt::AlignLeft);
    layout->addWidget(m_choose, 0, Qt::AlignLeft);
    connect(m_open, &QPushButton::clicked, this, &LauncherSection::open);
    connect(m_choose, &QPushButton::clicked, this,
            [this] { m_panel.store().chooseFiles(m_panel.widget(), false, true); });
    connect(&m_panel, &WidgetPanel::changed, this, &LauncherSection::evaluate);
    evaluate();
}

void LauncherSection::open()
{
    const QString path = m_panel.widget().options.value(WidgetOption::path);
    // The button is hidden without a path, but open() is public and can still be called then; it
    // does nothing.
    if (path.isEmpty()) {
        return;
    }
    // A desktop entry is launched; a bare program is only shown in its folder, never run. The
    // panel stays open.
    if (Opener *opener = m_panel.store().environment().opener) {
        opener->open(path);
    }
}

void LauncherSection::evaluate()
{
    const QString path = m_panel.widget().options.value(WidgetOption::path);
    m_open->setVisible(!path.isEmpty());
    if (!path.isEmpty()) {
        // Without a path the old text stays on the button, which is hidden by then.
        m_open->setText(u"Open "_s + AppRow::nameForPath(path));
    }
    m_choose->setText(path.isEmpty() ? u"Choose an application…"_s : u"Choose another app…"_s);
}
