#include "ui/settings/SettingsRow.h"

#include "model/settings/SettingsMetrics.h"
#include "ui/panels/sections/SectionKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace SettingsMetrics;

SettingsRow::SettingsRow(const QString &title, const QString &detail, bool first, QWidget *accessory,
                         QWidget *parent)
    : QWidget(parent)
    , m_first(first)
    , m_title(
          textLabel(title, Theme::TextSize::body, Theme::TextWeight::medium, Theme::TextFace::standard, this))
    , m_accessory(accessory)
{
    // The separator lies above the row's margins, so it spans the card.
    const int top = rowPaddingY + (first ? 0 : int(separatorHeight));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(rowPaddingX, top, rowPaddingX, rowPaddingY);
    layout->setSpacing(0);

    auto *label = new QVBoxLayout;
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(rowLineSpacing);
    label->addWidget(m_title);
    if (!detail.isEmpty()) {
        m_detail = textLabel(detail, Theme::TextSize::caption, Theme::TextWeight::regular,
                             Theme::TextFace::standard, this);
        m_detail->setForegroundRole(QPalette::PlaceholderText);
        m_detail->setWordWrap(true);
        label->addWidget(m_detail);
    }
    const Qt::Alignment alignment = m_detail ? Qt::AlignTop : Qt::AlignVCenter;
    layout->addLayout(label, 1);
    layout->setAlignment(label, alignment);
    if (m_accessory) {
        // The row's spacing on both sides of a flexible space of its minimum width: the label
        // takes what is left, so the control always sits at the trailing edge.
        layout->addSpacing(rowSpacing + rowMinimumGap + rowSpacing);
        m_accessory->setParent(this);
        layout->addWidget(m_accessory, 0, alignment);
    }
}

void SettingsRow::paintEvent(QPaintEvent *)
{
    if (m_first) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), separatorHeight), QColor::fromRgbF(1, 1, 1, 0.14f));
}
