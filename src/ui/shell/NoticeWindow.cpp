/*
 * Shows one message at a time in a frameless translucent window that paints its own rounded,
 * tinted background. Presenting runs in a fixed order: palette, text, position, then bringing the
 * window to the front; the text comes before the position because it settles the height that
 * placing relies on. Escape, a click and loss of activation all end in the same dismissal, which
 * hides the window and emits the signal.
 */
#include "ui/shell/NoticeWindow.h"

#include "model/common/DisplayText.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/shell/WindowFront.h"
#include "ui/theme/RoundedWindowShape.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double noticeRadius = 12;
constexpr int noticePadding = 12;

} // namespace

NoticeWindow::NoticeWindow(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , m_text(new ToneLabel(QString(), ThemeColor::primary(), this))
    , m_dismiss(new SymbolButton(u"xmark"_s, ThemeColor::muted(), 12, this))
{
    setWindowTitle(u"Halvorn"_s);
    setAccessibleName(u"Halvorn message"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(preferredWidth);
    RoundedWindowShape::follow(this, noticeRadius);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(noticePadding, noticePadding, noticePadding - 4, noticePadding);
    row->setSpacing(8);
    auto *symbol = new SymbolButton(u"exclamationmark.triangle.fill"_s,
                                    ThemeColor::hue(ThemeColor::Hue::orange), 16, this);
    // The warning sign is a button used as a picture: it takes no focus, and a press on it goes
    // through to the notice, which dismisses itself.
    symbol->setFocusPolicy(Qt::NoFocus);
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Outside text (a file's or a widget's name) may be part of the sentence: never markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(
        Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    m_dismiss->setToolTip(u"Dismiss"_s);
    m_dismiss->setAccessibleName(u"Dismiss the message"_s);
    connect(m_dismiss, &QAbstractButton::clicked, this, &NoticeWindow::dismiss);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
}

QString NoticeWindow::text() const
{
    // Tied to visibility, because the label keeps its last sentence after the notice is hidden.
    return isVisible() ? m_text->text() : QString();
}

void NoticeWindow::setText(const QString &message)
{
    m_text->setText(DisplayText::clipped(message));
    m_text->setAccessibleName(m_text->text());
    // As tall as the sentence wraps at the notice's width: the window's size hint asks the text
    // for its height at another width.
    layout()->activate();
    // The layout is activated first so that both heights reflect the new text. The larger one
    // wins, so the notice is never shorter than its minimum hint.
    resize(preferredWidth, std::max(heightForWidth(preferredWidth), minimumSizeHint().height()));
}

void NoticeWindow::present(const QString &message, const QRect &anchor, bool below)
{
    setPalette(QGuiApplication::palette());
    setText(message);
    place(anchor, below);
    WindowFront::bring(this);
}

void NoticeWindow::place(const QRect &anchor, bool below)
{
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all, the area is a rectangle of the notice's own size at the anchor's
    // corner, which keeps the clamping below well defined.
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1919 the
    // largest x is 1560, so an anchor centred at 1900 asks for 1720 and gets 1560. The inner max
    // keeps the upper bound from falling under the lower one on an area narrower than the notice,
    // which std::clamp does not allow; the left edge then wins.
    const int x = std::clamp(anchor.center().x() - preferredWidth / 2, area.left(),
                             std::max(area.left(), area.right() + 1 - preferredWidth));
    const int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - height();
    move(x, std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - height())));
}

void NoticeWindow::dismiss()
{
    // Several triggers can arrive for one closing, such as a click followed by the loss of
    // activation. The check lets only the first of them emit dismissed().
    if (isVisible()) {
        hide();
        Q_EMIT dismissed();
    }
}

void NoticeWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), noticeRadius, noticeRadius);
    painter.fillPath(box, palette().color(QPalette::Window));
    // Tinted as the panels' notices are.
    QColor tint = ThemeColor::hue(ThemeColor::Hue::orange).resolve(Theme::scheme(palette()));
    tint.setAlphaF(0.14f);
    painter.fillPath(box, tint);
}

void NoticeWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NoticeWindow::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    dismiss();
}

void NoticeWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
        // The window that takes over is known once the change has settled.
        const QPointer<NoticeWindow> self(this);
        // Waiting for the next turn of the event loop lets a brief loss of activation pass: if the
        // notice is active again by then, it stays open.
        QTimer::singleShot(0, this, [self] {
            if (self && !self->isActiveWindow()) {
                self->dismiss();
            }
        });
    }
}
