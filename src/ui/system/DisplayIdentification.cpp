/*
 * Puts a numbered card in the middle of each screen and takes the cards down again after a set
 * time. show() closes what is still up, makes and shows one label per screen, and schedules
 * closeAll() on the given clock. The open windows and the pending closing live in one State for
 * the whole program, so a second call finds what the first left behind. The labels have no parent
 * and delete themselves on closing, which is why State refers to them through QPointer.
 */
#include "ui/system/DisplayIdentification.h"

#include "platform/Clock.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/system/ScreenName.h"
#include "ui/theme/RoundedWindowShape.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Used for the window's shape and for the painted card, so that their edges agree.
constexpr double labelCornerRadius = 20;

// One display's label: a rounded frosted card with the display's number over its name.
class DisplayLabel : public QWidget
{
public:
    // On X11 the window manager is bypassed, so it neither frames nor moves the card. The flags
    // against focus and activation leave the window in use as it is.
    DisplayLabel(int number, const QString &name, QScreen *screen)
        : QWidget(nullptr,
                  Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                      | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
                      | Qt::WindowTransparentForInput)
        , m_number(QString::number(number))
        , m_name(name)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setScreen(screen);
        QRect frame(0, 0, DisplayIdentification::labelWidth, DisplayIdentification::labelHeight);
        // The screen's geometry is in global coordinates, so this also holds for a second display.
        // On a screen of 1920 by 1080 at the origin, the card's corner lies near 850, 475.
        frame.moveCenter(screen->geometry().center());
        setGeometry(frame);
        setAccessibleName(m_number + u' ' + m_name);
        RoundedWindowShape::follow(this, labelCornerRadius, RoundedWindowShape::Corners::continuous);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Theme::scheme(QGuiApplication::palette());
        const QPainterPath card = ContinuousCorners::roundedRect(QRectF(rect()), labelCornerRadius);
        QColor surface = ThemeColor::canvas().resolve(scheme);
        surface.setAlphaF(0.88);
        painter.fillPath(card, surface);

        const QColor ink = ThemeColor::primary().resolve(scheme);
        const QFont number
            = Theme::textFont(Theme::TextSize::giant, Theme::TextWeight::semibold, Theme::TextFace::numeric);
        QFont name = Theme::font(Theme::TextSize::body, Theme::TextWeight::medium, Theme::TextFace::standard);
        const QFontMetricsF numberMetrics(number);
        const QFontMetricsF nameMetrics(name);
        const double gap = 8;
        // Number, gap and name are centred as one block: heights of 60 and 20 with the gap of 8
        // make 88, which leaves 21 above and below in a card 130 high.
        const double total = numberMetrics.height() + gap + nameMetrics.height();
        const double top = (height() - total) / 2;
        painter.setPen(ink);
        painter.setFont(number);
        painter.drawText(QRectF(0, top, width(), numberMetrics.height()), Qt::AlignCenter, m_number);
        painter.setFont(name);
        // One line across the label's whole width, cut at its end when longer.
        const QString line = nameMetrics.elidedText(m_name, Qt::ElideRight, width());
        painter.drawText(QRectF(0, top + numberMetrics.height() + gap, width(), nameMetrics.height()),
                         Qt::AlignCenter | Qt::TextSingleLine, line);
    }

private:
    QString m_number;
    QString m_name;
};

struct State
{
    QList<QPointer<QWidget>> windows;
    std::unique_ptr<ScheduledWork> dismiss;
};

State &state()
{
    static State shown;
    return shown;
}

// close() leaves the deletion to the event loop, but the list is emptied at once, so labels()
// returns nothing right after this.
void closeAll()
{
    for (const QPointer<QWidget> &window : std::as_const(state().windows)) {
        if (window) {
            window->close();
        }
    }
    state().windows.clear();
}

} // namespace

namespace DisplayIdentification {

QWidget *makeLabel(int number, const QString &name, QScreen *screen)
{
    return new DisplayLabel(number, name, screen);
}

void show(Clock &clock)
{
    // Lets go of the earlier call's closing before new labels go up; run later, it would take them
    // down before their time.
    state().dismiss.reset();
    closeAll();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (qsizetype index = 0; index < screens.size(); ++index) {
        // Numbers count from 1 in the order of QGuiApplication::screens().
        QWidget *label = makeLabel(int(index) + 1, screenName(screens.at(index)), screens.at(index));
        label->show();
        label->raise();
        state().windows.append(label);
    }
    state().dismiss = clock.schedule(std::chrono::seconds(seconds), [] { closeAll(); });
}

void show()
{
    show(Clock::system());
}

QList<QWidget *> labels()
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &window : std::as_const(state().windows)) {
        if (window) {
            result.append(window);
        }
    }
    return result;
}

} // namespace DisplayIdentification
