/*
 * Shows the batteries of connected accessories as a column of rows that is rebuilt from scratch
 * after each accepted reading. Showing the panel or pressing Refresh calls refresh(), which starts
 * the coroutine read(); that stores the list in m_batteries, has rebuild() turn it into widgets,
 * and then emits refreshed(). Readings may overlap, so m_generation decides which one may still
 * change the panel. The label accessors find their labels in the rows through object names set in
 * rebuild().
 */
#include "ui/system/SensorPanel.h"

#include "model/common/DisplayText.h"
#include "platform/AccessorySensors.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolImage.h"
#include "ui/theme/TabularLabel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SensorPanel::SensorPanel(AccessorySensors *sensors, QWidget *parent)
    : QWidget(parent)
    , m_sensors(sensors)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(14);
    layout->addLayout(m_rows);
    m_empty = new QLabel(u"No accessory battery reading is available."_s, this);
    m_empty->setWordWrap(true);
    layout->addWidget(m_empty);
    m_explanation = mutedLabel(
        u"Supported connected keyboards, mice and trackpads appear when this computer reports their battery level."_s,
        this);
    m_explanation->setFont(Theme::font(Theme::NamedStyle::caption));
    m_explanation->setWordWrap(true);
    layout->addWidget(m_explanation);
    m_refresh = new QPushButton(u"Refresh"_s, this);
    layout->addWidget(m_refresh, 0, Qt::AlignLeft);

    connect(m_refresh, &QPushButton::clicked, this, &SensorPanel::refresh);
    // No reading has been taken yet, so this first pass shows the empty message and the
    // explanation.
    rebuild();
}

SensorPanel::~SensorPanel() = default;

void SensorPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void SensorPanel::refresh()
{
    // The returned task is not kept: the coroutine goes on by itself once the sensors answer, and
    // refreshed() tells when it is done.
    read();
}

QCoro::Task<> SensorPanel::read()
{
    const QPointer<SensorPanel> self(this);
    // If showing the panel starts reading 1 and Refresh starts reading 2, a late answer to 1 finds
    // m_generation at 2 and is dropped without a signal. The pointer is tested before the counter
    // because the counter is a member of the panel.
    const quint64 generation = ++m_generation;
    QList<AccessoryBattery> batteries;
    // Without sensors nothing is awaited: the empty list is shown and refreshed() is still
    // emitted.
    if (m_sensors) {
        batteries = co_await m_sensors->batteries();
    }
    // A panel closed meanwhile, or a newer reading asked for, drops this one.
    if (!self || generation != m_generation) {
        co_return;
    }
    m_batteries = std::move(batteries);
    rebuild();
    Q_EMIT refreshed();
}

void SensorPanel::rebuild()
{
    SectionKit::clearRows(*m_rows);
    for (const AccessoryBattery &battery : std::as_const(m_batteries)) {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *name = new QLabel(DisplayText::clipped(battery.name), row);
        // The name comes from the accessory, so markup in it must appear as plain characters.
        name->setTextFormat(Qt::PlainText);
        // nameLabels() looks the label up by this name, as levelLabels() does with the one below;
        // renaming either here alone would put null pointers in those lists.
        name->setObjectName(u"name"_s);
        line->addWidget(name, 1);
        // The row's own face, its digits of one width.
        QLabel *level = new TabularLabel(
            QString::number(battery.percent) + u"%"_s,
            Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard),
            row);
        level->setObjectName(u"level"_s);
        line->addWidget(level);
        // As large as the row's body text draws a symbol, and no larger.
        auto *symbol = new SymbolImage(u"battery.100"_s, Theme::pointSize(Theme::TextSize::body),
                                       ThemeColor::primary(), row);
        symbol->setObjectName(u"symbol"_s);
        line->addWidget(symbol);
        m_rows->addWidget(row);
    }
    m_empty->setVisible(m_batteries.isEmpty());
    m_explanation->setVisible(m_batteries.isEmpty());
}

QList<QLabel *> SensorPanel::nameLabels() const
{
    QList<QLabel *> labels;
    for (int index = 0; index < m_rows->count(); ++index) {
        if (QWidget *row = m_rows->itemAt(index)->widget()) {
            labels.append(row->findChild<QLabel *>(u"name"_s));
        }
    }
    return labels;
}

QList<QLabel *> SensorPanel::levelLabels() const
{
    QList<QLabel *> labels;
    for (int index = 0; index < m_rows->count(); ++index) {
        if (QWidget *row = m_rows->itemAt(index)->widget()) {
            labels.append(row->findChild<QLabel *>(u"level"_s));
        }
    }
    return labels;
}
