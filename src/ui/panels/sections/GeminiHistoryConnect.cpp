/*
 * Lets the user select which kind of local history a widget uses and where it lies. The segment
 * buttons go through setSource(), which keeps the selection in m_source and has showSource() bring
 * buttons, description and button text into line. choose() opens the file picker and writes path,
 * source and connection mode to the widget together. Until a path is picked, a new selection lives
 * only in this object.
 */
#include "ui/panels/sections/GeminiHistoryConnect.h"

#include "model/configuration/WidgetOption.h"
#include "platform/FilePicker.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/SegmentButton.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Starts from the source stored in the widget, or Gemini CLI when none is stored. showSource()
// comes last because it writes to the segments, description and button created before it.
GeminiHistoryConnect::GeminiHistoryConnect(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_source(panel.widget().options.value(WidgetOption::historySource, HistorySource::geminiCLI))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(textLabel(u"Local Gemini usage"_s, Theme::NamedStyle::headline, this));

    auto *picker = new QHBoxLayout;
    picker->setSpacing(2);
    m_pickerLabel = mutedLabel(u"History source"_s, this);
    picker->addWidget(m_pickerLabel);
    picker->addStretch(1);
    auto *group = new QButtonGroup(this);
    const QList<QPair<QString, QString>> segments {
        { u"Gemini CLI"_s, HistorySource::geminiCLI },
        { u"OpenCode"_s, HistorySource::openCode },
        { u"Hermes"_s, HistorySource::hermes },
    };
    for (const auto &[title, value] : segments) {
        auto *button = new SegmentButton(title, this);
        button->setAccessibleName(u"History source: "_s + title);
        group->addButton(button);
        picker->addWidget(button);
        m_segments.append({ value, button });
        // The handler outlives the local segment list, so it captures its own copy of the value.
        const QString source = value;
        connect(button, &QAbstractButton::clicked, this, [this, source] { setSource(source); });
    }
    column->addLayout(picker);

    m_description = mutedLabel(QString(), this);
    m_description->setFont(Theme::font(Theme::NamedStyle::caption));
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    m_choose = new ProminentButton(QString(), this);
    connect(m_choose, &QPushButton::clicked, this, &GeminiHistoryConnect::choose);
    column->addWidget(m_choose, 0, Qt::AlignLeft);
    showSource();
}

QString GeminiHistoryConnect::description(const QString &source)
{
    if (source == HistorySource::geminiCLI) {
        return u"Choose a Gemini CLI chats folder, or its parent temporary-data folder. Only token counts "
               u"and "
               "dates are shown; recordings stay on this computer."_s;
    }
    if (source == HistorySource::openCode) {
        return u"Choose your OpenCode SQLite database. Gemini model usage is read locally; conversation "
               u"bodies "
               "are not selected."_s;
    }
    // Also the text for a value that matches none of the sources.
    return u"Choose your Hermes state.db. Gemini usage is read locally from cumulative model counters. Daily "
           u"and "
           "monthly totals are unavailable in this format."_s;
}

QAbstractButton *GeminiHistoryConnect::segment(const QString &source) const
{
    for (const auto &[value, button] : m_segments) {
        if (value == source) {
            return button;
        }
    }
    // Callers get null for a source without a segment.
    return nullptr;
}

void GeminiHistoryConnect::setSource(const QString &source)
{
    m_source = source;
    showSource();
}

void GeminiHistoryConnect::showSource()
{
    // setChecked() does not emit clicked, so updating the buttons here cannot call setSource()
    // again.
    for (const auto &[value, button] : std::as_const(m_segments)) {
        button->setChecked(value == m_source);
    }
    m_description->setText(description(m_source));
    m_choose->setText(m_source == HistorySource::geminiCLI ? u"Choose Gemini History\u2026"_s
                                                           : u"Choose Usage Database\u2026"_s);
    m_choose->updateGeometry();
}

void GeminiHistoryConnect::choose()
{
    FilePicker *picker = m_panel.store().environment().filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    // Gemini CLI history is picked as a folder, the other sources as a database file.
    request.directories = m_source == HistorySource::geminiCLI;
    // The answer may arrive after this widget is gone, and then the guard is null. The source is
    // copied as well: if OpenCode is selected while a Gemini CLI folder is being picked, the
    // folder is still stored as Gemini CLI.
    const QPointer<GeminiHistoryConnect> guard(this);
    const QString source = m_source;
    picker->pick(request, [guard, source](const QStringList &chosen) {
        if (!guard || chosen.isEmpty()) {
            return;
        }
        // Read when the answer arrives, so options changed while the picker was open are kept.
        DockWidget widget = guard->m_panel.widget();
        widget.options.insert(WidgetOption::historyDirectory, chosen.first());
        widget.options.insert(WidgetOption::historySource, source);
        widget.options.insert(WidgetOption::connectionMode, ConnectionMode::geminiHistory);
        // The widget now uses a local history, so a stored endpoint must not remain beside it.
        widget.options.remove(WidgetOption::endpoint);
        guard->m_panel.operations().update(widget);
        // Follows update(), so the refresh is asked for with the options just handed over.
        guard->m_panel.operations().refresh(widget);
    });
}
