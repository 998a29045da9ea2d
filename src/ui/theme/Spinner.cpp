/*
 * Draws a ring of fading spokes whose brightest one moves on with each tick of a clock, and
 * reports the busy state to accessibility. setBusy, showEvent and hideEvent all end in
 * updateTurning, which schedules work into m_turn or drops it. That work calls turn, which
 * advances m_step, asks for a repaint and arms itself again.
 */
#include "ui/theme/Spinner.h"

#include "ui/theme/ThemeColor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Screen readers hear a busy progress indicator.
class SpinnerAccessible : public QAccessibleWidget
{
public:
    explicit SpinnerAccessible(Spinner *spinner)
        : QAccessibleWidget(spinner, QAccessible::ProgressBar)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = static_cast<const Spinner *>(widget())->isBusy();
        return state;
    }
};

QAccessibleInterface *spinnerFactory(const QString &className, QObject *object)
{
    // The class name is checked before the cast; a null answer leaves other objects to the
    // remaining factories.
    if (className == "Spinner"_L1 && object && object->isWidgetType()) {
        return new SpinnerAccessible(static_cast<Spinner *>(object));
    }
    return nullptr;
}

// The spokes filling the box, the brightest at `step`, the others fading behind it.
void paintSpokes(QPainter &painter, const QRectF &box, const QColor &color, int step)
{
    const double side = std::min(box.width(), box.height());
    const double width = side * 0.11;
    const QPointF centre = box.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < Spinner::spokes; ++spoke) {
        // How many steps ago this spoke was the brightest; adding the spoke count keeps the
        // remainder from going negative. At step 1, spoke 7 has age 2 and 0.8 of the colour's
        // alpha, while the faintest, at age 7, keeps 0.3.
        const int age = (step - spoke + Spinner::spokes) % Spinner::spokes;
        QColor ink = color;
        ink.setAlphaF(float(color.alphaF() * (1.0 - 0.8 * age / Spinner::spokes)));
        pen.setColor(ink);
        painter.setPen(pen);
        const double angle = 2 * M_PI * spoke / Spinner::spokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        // The round cap adds half the pen's width, so the line stops that much short: at side 16
        // it runs from 4 to 7.12 and the cap ends at 8, the box's edge.
        painter.drawLine(centre + direction * side * 0.25, centre + direction * (side / 2 - width / 2));
    }
    painter.restore();
}

} // namespace

Spinner::Spinner(Size size, QWidget *parent, Clock &clock)
    : QWidget(parent)
    , m_size(size)
    , m_clock(clock)
{
    static const bool installed = [] {
        QAccessible::installFactory(spinnerFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(tr("Loading"));
    // Never stretched or squeezed by a layout.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setVisible(false);
}

Spinner::~Spinner() = default;

void Spinner::setBusy(bool busy)
{
    if (busy == m_busy) {
        return;
    }
    // Set before setVisible, whose show event can reach updateTurning at once; the call below then
    // finds nothing left to do.
    m_busy = busy;
    m_step = 0;
    setVisible(busy);
    updateTurning();
}

double Spinner::side() const
{
    return m_size == Size::small ? 16 : 32;
}

QSize Spinner::sizeHint() const
{
    const int whole = int(std::ceil(side()));
    return { whole, whole };
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTurning();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTurning();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double across = side();
    const QRectF box(QPointF(width() - across, height() - across) / 2, QSizeF(across, across));
    paintSpokes(painter, box, ThemeColor::muted().resolve(Theme::scheme(palette())), m_step);
}

void Spinner::updateTurning()
{
    const bool turning = m_busy && isVisible();
    if (turning == (m_turn != nullptr)) {
        return;
    }
    if (turning) {
        m_turn = m_clock.schedule(interval, [this] { turn(); });
    } else {
        m_turn.reset();
    }
}

void Spinner::turn()
{
    m_step = (m_step + 1) % spokes;
    update();
    // When the work cannot be armed again, new work replaces it so that the turning goes on.
    if (!m_turn->again(interval)) {
        m_turn = m_clock.schedule(interval, [this] { turn(); });
    }
}
