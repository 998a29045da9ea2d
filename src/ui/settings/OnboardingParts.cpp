/*
 * Paints a capsule button, a row of step dots, a layout's picture button and a note's plate by
 * hand. Each looks up its colours for the current scheme while painting, so a repaint is enough to
 * follow a change of scheme. The size hints and the painting use the same metrics and must be
 * changed together. The dots hold no step logic of their own: they show the index last given to
 * setCurrent().
 */
#include "ui/settings/OnboardingParts.h"

#include "model/settings/OnboardingMetrics.h"
#include "model/shell/MenuBarSummary.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/LayoutDiagram.h"
#include "ui/theme/PressFeedback.h"
#include "ui/theme/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QFont capsuleFont()
{
    return Theme::textFont(Theme::TextSize::body, Theme::TextWeight::semibold, Theme::TextFace::standard);
}

} // namespace

BlueCapsule::BlueCapsule(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    // Set on the widget because sizeHint() and paintEvent() both read font(): the title is
    // measured in the type it is drawn in.
    setFont(capsuleFont());
    setCursor(Qt::PointingHandCursor);
}

// Counts only the title and its padding, with no room for an icon or the style's margins, as
// paintEvent() draws neither.
QSize BlueCapsule::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * OnboardingMetrics::capsulePaddingX,
                 metrics.height() + 2 * OnboardingMetrics::capsulePaddingY);
}

void BlueCapsule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    QColor fill = ThemeColor::electric().resolve(scheme);
    QColor ink = Qt::white;
    // Disabled as the other prominent buttons: a faint tint, the title in the accent as text.
    if (!isEnabled()) {
        fill.setAlphaF(0.14f);
        ink = ThemeColor::electricText().resolve(scheme);
    } else if (isDown()) {
        fill.setAlphaF(0.7);
    }
    const QRectF shape(rect());
    // A radius of half the height makes the ends round: 16 for a capsule 32 high.
    const QPainterPath capsule = ContinuousCorners::roundedRect(shape, shape.height() / 2);
    painter.fillPath(capsule, fill);
    if (hasFocus()) {
        // The focus ring runs half a point inside the capsule's edge.
        const QRectF ring = shape.adjusted(0.5, 0.5, -0.5, -0.5);
        // The ring takes its radius from its own height, so it runs parallel to the edge: in a
        // capsule 32 high the ring is 31 high with a radius of 15.5. The pen, one wide and centred
        // on that path, stays just inside the capsule.
        painter.setPen(QPen(QColor(255, 255, 255, 140), 1));
        painter.drawPath(ContinuousCorners::roundedRect(ring, ring.height() / 2));
    }
    // Set after the ring, whose translucent white pen would otherwise draw the title.
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

PageDots::PageDots(int count, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
{
    // The dots are for display only; clicks pass through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Step indicator"));
}

// `current` counts from zero and should stay below the count; the spoken text counts from one, so
// 0 of 4 dots reads "Step 1 of 4".
void PageDots::setCurrent(int current)
{
    m_current = current;
    setAccessibleDescription(QStringLiteral("Step %1 of %2").arg(current + 1).arg(m_count));
    update();
}

QSize PageDots::sizeHint() const
{
    // One wide dot, the rest small, and a gap between neighbours: four dots take one wide, three
    // small and three gaps. The sum is the same whichever step is current, so the row's outer
    // edges stay put as the steps advance.
    return QSize(OnboardingMetrics::currentDotWidth + (m_count - 1) * OnboardingMetrics::dotSide
                     + (m_count - 1) * OnboardingMetrics::dotSpacing,
                 OnboardingMetrics::dotSide);
}

void PageDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    // The Part's white, as the light scheme's dark ink where the window is light.
    QColor other = ThemeColor::primary().resolve(scheme);
    other.setAlphaF(0.2);
    const QColor current = ThemeColor::electric().resolve(scheme);
    // Centres the row when the widget is larger than its hint.
    double x = (width() - sizeHint().width()) / 2.0;
    const double y = (height() - OnboardingMetrics::dotSide) / 2.0;
    for (int index = 0; index < m_count; ++index) {
        const double w = index == m_current ? OnboardingMetrics::currentDotWidth : OnboardingMetrics::dotSide;
        QPainterPath dot;
        // Radii of half the height make a small dot a circle and the wide one a pill.
        dot.addRoundedRect(QRectF(x, y, w, OnboardingMetrics::dotSide), OnboardingMetrics::dotSide / 2.0,
                           OnboardingMetrics::dotSide / 2.0);
        painter.fillPath(dot, index == m_current ? current : other);
        x += w + OnboardingMetrics::dotSpacing;
    }
}

LayoutButton::LayoutButton(DockLayout layout, QWidget *parent)
    : QAbstractButton(parent)
    , m_layout(layout)
    , m_press(new PressFeedback(this))
{
    // Follows the button's own signals, so the feedback also ends when the pointer is dragged off
    // the button while held, which emits released too.
    connect(this, &QAbstractButton::pressed, m_press, [this] { m_press->press(QString(), true); });
    connect(this, &QAbstractButton::released, m_press, [this] { m_press->press(QString(), false); });
    setToolTip(title(layout));
    setAccessibleName(title(layout));
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// At this size the frame left inside the padding is exactly the designed picture; a larger button
// scales the picture up.
QSize LayoutButton::sizeHint() const
{
    return QSize(OnboardingMetrics::layoutDiagramWidth + 2 * OnboardingMetrics::layoutButtonPadding,
                 OnboardingMetrics::layoutDiagramHeight + 2 * OnboardingMetrics::layoutButtonPadding);
}

void LayoutButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    // Comes before any drawing, since it acts on the painter that the plate, the focus outline and
    // the picture all use.
    m_press->apply(painter, QString(), QRectF(rect()));
    // A picture of a layout: disabled, it fades as a whole.
    painter.setOpacity(isEnabled() ? 1 : Theme::disabledOpacity);
    const QPainterPath plate
        = ContinuousCorners::roundedRect(QRectF(rect()), OnboardingMetrics::layoutButtonRadius);
    painter.fillPath(
        plate, isChecked() ? ThemeColor::electric().resolve(scheme) : ThemeColor::tile().resolve(scheme));
    if (hasFocus()) {
        painter.setPen(QPen(ThemeColor::electric().withAlpha(0.6).resolve(scheme), 1.5));
        painter.drawPath(plate);
    }
    // The last argument has to match the plate's fill: on the accent of a checked button the
    // picture is drawn in white, otherwise in the scheme's ink.
    LayoutDiagram::draw(painter,
                        QRectF(rect()).adjusted(
                            OnboardingMetrics::layoutButtonPadding, OnboardingMetrics::layoutButtonPadding,
                            -OnboardingMetrics::layoutButtonPadding, -OnboardingMetrics::layoutButtonPadding),
                        m_layout, scheme, isChecked());
}

OnboardingNote::OnboardingNote(const QString &symbol, const QString &title, const QString &text,
                               QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(OnboardingMetrics::notePadding, OnboardingMetrics::notePadding,
                            OnboardingMetrics::notePadding, OnboardingMetrics::notePadding);
    row->setSpacing(OnboardingMetrics::noteSpacing);
    // A button class used as a plain picture: the lines below take away its focus and its mouse
    // input, so it can be neither tabbed to nor pressed.
    auto *icon = new SymbolButton(symbol, ThemeColor::electric(),
                                  SymbolCatalog::side(Theme::pointSize(Theme::TextSize::heading)), this);
    icon->setFocusPolicy(Qt::NoFocus);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A column of fixed width keeps the texts of several notes aligned, however wide their symbols
    // are.
    icon->setFixedWidth(OnboardingMetrics::noteSymbolColumn);
    icon->setAccessibleName(title);
    // Keeps the symbol beside the title when the text wraps onto more lines.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(OnboardingMetrics::noteLineSpacing);
    lines->addWidget(textLabel(title, Theme::TextSize::body, Theme::TextWeight::semibold,
                               Theme::TextFace::standard, this));
    QLabel *body = textLabel(text, Theme::TextSize::caption, Theme::TextWeight::regular,
                             Theme::TextFace::standard, this);
    // The muted ink is taken by its palette role, so the text follows a palette change without
    // being set again.
    body->setForegroundRole(QPalette::PlaceholderText);
    body->setWordWrap(true);
    lines->addWidget(body);
    // The stretch gives the texts all the width the symbol's column leaves, which sets where the
    // body wraps.
    row->addLayout(lines, 1);
}

// Paints only the plate; the symbol and the labels are child widgets, which are painted after
// their parent and so appear on top.
void OnboardingNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath plate = ContinuousCorners::roundedRect(QRectF(rect()), OnboardingMetrics::noteRadius);
    painter.fillPath(plate, ThemeColor::tile().resolve(SectionKit::scheme(*this)));
}
