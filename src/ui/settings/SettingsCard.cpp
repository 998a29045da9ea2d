/*
 * Stacks an optional title, a painted box and an optional footnote in one column, with a second
 * layout inside the box for what callers add. The constructor settles parts, margins and spacing
 * once, from the two texts and the content mode; add() then only appends to the inner layout. The
 * box resolves its fill colour from the palette at each paint.
 */
#include "ui/settings/SettingsCard.h"

#include "model/settings/SettingsMetrics.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/ThemeColor.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The rounded box: the faint tile fill with a hairline of white inside its edge.
class CardBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect());
        const double radius = SettingsMetrics::cardRadius;
        const QPainterPath shape = ContinuousCorners::roundedRect(bounds, radius);
        painter.fillPath(shape, ThemeColor::tile().resolve(Theme::scheme(palette())));
        // A 1-point line inside the edge: the stroke runs half a point in from it.
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
        painter.setBrush(Qt::NoBrush);
        // On a box 200 wide the path runs from 0.5 to 199.5, so the pen covers 0 to 1 and 199 to
        // 200 and is not clipped. The radius shrinks by the same half point to keep the curve
        // parallel to the fill's edge.
        painter.drawPath(ContinuousCorners::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    }
};

QLabel *mutedSmallLabel(const QString &text, Theme::TextWeight weight, QWidget *parent)
{
    QLabel *label = textLabel(text, Theme::TextSize::micro, weight, Theme::TextFace::standard, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

SettingsCard::SettingsCard(const QString &title, const QString &footnote, Content content, QWidget *parent)
    : QWidget(parent)
    , m_box(new CardBox(this))
    , m_content(new QVBoxLayout(m_box))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(SettingsMetrics::cardPartSpacing);
    if (!title.isEmpty()) {
        // m_title stays null without a title, which title() checks before it reads the text.
        m_title = mutedSmallLabel(title.toUpper(), Theme::TextWeight::bold, this);
        layout->addWidget(m_title);
    }
    layout->addWidget(m_box);
    if (!footnote.isEmpty()) {
        QLabel *note = mutedSmallLabel(footnote, Theme::TextWeight::regular, this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    if (content == Content::padded) {
        const int padding = SettingsMetrics::cardContentPadding;
        m_content->setContentsMargins(padding, padding, padding, padding);
        m_content->setSpacing(SettingsMetrics::cardContentSpacing);
    } else {
        // No margin here, so a row's separator can reach both edges of the box.
        m_content->setContentsMargins(0, 0, 0, 0);
        m_content->setSpacing(0);
    }
}

void SettingsCard::add(QWidget *widget, Qt::Alignment alignment)
{
    m_content->addWidget(widget, 0, alignment);
}

QString SettingsCard::title() const
{
    return m_title ? m_title->text() : QString();
}
