#include "ui/shell/WidgetPanelWindow.h"

#include "model/catalog/Catalog.h"
#include "model/common/DisplayText.h"
#include "model/dock/ScreenSpace.h"
#include "model/shell/WidgetPanelPlacement.h"
#include "platform/WindowManagerSupport.h"
#include "ui/dock/PanelPresentation.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/shell/DisplayWatch.h"
#include "ui/shell/PanelNotice.h"
#include "ui/shell/WindowFront.h"
#include "ui/theme/SymbolCatalog.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int closeButtonSide = 18;

QScreen *panelScreenAt(const QPoint &point)
{
    if (QScreen *screen = QGuiApplication::screenAt(point)) {
        return screen;
    }
    return QGuiApplication::primaryScreen();
}

ScreenSpace space()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return ScreenSpace(primary ? QRectF(primary->geometry()) : QRectF());
}

} // namespace

WidgetPanelWindow::WidgetPanelWindow(AppStore &store, const DockWidget &widget, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_host(new QWidget)
    , m_panel(new WidgetPanel(widget.id, store, widget, m_host))
    , m_presentation(new PanelPresentation(m_host, this))
    , m_notice(new PanelNotice(store, m_host))
{
    // The window shows no title; the desktop's window lists name it after the widget.
    setWindowTitle(widget.title.isEmpty() ? Catalog::find(widget.kind).name
                                          : DisplayText::clipped(widget.title));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_host->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A screen with less room than the content wants gets a shorter panel that scrolls, not a
    // squeezed one; the scroll bar takes the panel's right margin.
    auto *scroll = new QScrollArea(m_host);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // The window keeps the panel's least height itself; without a fixed minimum the scroll area
    // goes by what the content needs, and scrolls below that.
    m_panel->setMinimumHeight(0);
    scroll->setWidget(m_panel);
    layout->addWidget(scroll);
    layout->addWidget(m_notice);

    // The window has no title bar of its own; its close button sits in the panel's corner.
    auto *close = new QToolButton(m_host);
    close->setAutoRaise(true);
    close->setToolTip(u"Close"_s);
    close->setAccessibleName(u"Close"_s);
    const QImage mark = SymbolCatalog::shared().render(u"xmark"_s, 2 * closeButtonSide,
                                                       palette().color(QPalette::WindowText));
    if (!mark.isNull()) {
        close->setIcon(QIcon(QPixmap::fromImage(mark)));
    }
    close->setIconSize(QSize(closeButtonSide - 6, closeButtonSide - 6));
    close->setGeometry(4, 4, closeButtonSide, closeButtonSide);
    close->raise();
    connect(close, &QToolButton::clicked, this, &QWidget::close);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_presentation);

    // The content's layout asks for room on these two.
    m_panel->installEventFilter(this);
    m_host->installEventFilter(this);
    const QSize opening(int(WidgetPanelPlacement::width),
                        int(std::lround(WidgetPanelPlacement::openingHeight(fittingHeight()))));
    resize(opening);
    new DisplayWatch(*this, [this] { keepOnDisplays(); });
}

WidgetPanelWindow::~WidgetPanelWindow() = default;

double WidgetPanelWindow::fittingHeight() const
{
    // The scroll area's own hint is capped; the panel's says what the content wants. Text that
    // wraps at the panel's width asks for its lines only through the height for that width, which
    // the scroll area gives the panel too.
    const int content = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(m_panel->width())
                                                     : m_panel->sizeHint().height();
    return content + (m_notice->isVisibleTo(m_host) ? m_notice->sizeHint().height() : 0);
}

void WidgetPanelWindow::present(const QPointF &pointer, bool topDock, bool reduceMotion)
{
    if (QScreen *screen = panelScreenAt(pointer.toPoint())) {
        const ScreenSpace screens = space();
        const QRectF visible = screens.fromQt(QRectF(screen->availableGeometry()));
        // The pointer's hot spot is the corner of its pixel: a panel whose bottom edge lies 65
        // points above it leaves 65 rows of pixels between them, and one centred on it has
        // half its width on each side.
        const QPointF origin
            = WidgetPanelPlacement::origin(screens.fromQt(pointer), QSizeF(size()), visible, topDock);
        place(screens.toQt(QRectF(origin, QSizeF(size()))));
    }
    WindowFront::bring(this);
    // Once more now that it is shown: the window manager moves shown windows to the pixel.
    if (!m_frame.isNull()) {
        place(m_frame);
    }
    // Typing right after the click goes into the panel's first field, as in the desktop's own
    // panels; with no field it goes nowhere, so that a Space never presses a button (the header's
    // settings button would open the editor and the next keys would rename the widget).
    if (QWidget *field = firstField()) {
        field->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        m_host->setFocus(Qt::ActiveWindowFocusReason);
    }
    m_presentation->present(mapFromGlobal(pointer), reduceMotion);
}

QWidget *WidgetPanelWindow::firstField() const
{
    for (QWidget *each = m_panel->nextInFocusChain(); each && each != m_panel; each = each->nextInFocusChain()) {
        if (!m_panel->isAncestorOf(each) || !each->isVisibleTo(m_panel) || !each->isEnabled()
            || !(each->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        if (const auto *line = qobject_cast<QLineEdit *>(each); line && !line->isReadOnly()) {
            return each;
        }
        if (const auto *text = qobject_cast<QPlainTextEdit *>(each); text && !text->isReadOnly()) {
            return each;
        }
        if (const auto *text = qobject_cast<QTextEdit *>(each); text && !text->isReadOnly()) {
            return each;
        }
        if (qobject_cast<QAbstractSpinBox *>(each)) {
            return each;
        }
    }
    return nullptr;
}

void WidgetPanelWindow::scheduleFit()
{
    if (m_resizePending) {
        return;
    }
    m_resizePending = true;
    const QPointer<WidgetPanelWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->fit();
        }
    });
}

void WidgetPanelWindow::fit()
{
    m_resizePending = false;
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const ScreenSpace screens = space();
    const QRectF visible = screens.fromQt(QRectF(screen->availableGeometry()));
    const std::optional<double> target
        = WidgetPanelPlacement::fittedHeight(fittingHeight(), visible.height());
    if (!target || std::abs(height() - *target) <= WidgetPanelPlacement::tolerance) {
        return;
    }
    const QSizeF size(WidgetPanelPlacement::width, std::round(*target));
    const QRectF current = screens.fromQt(frame());
    const QPointF origin = WidgetPanelPlacement::refitted(current, size.height(), visible);
    place(screens.toQt(QRectF(origin, size)));
}

void WidgetPanelWindow::place(const QRectF &frame)
{
    m_frame = frame;
    setGeometry(QRect(int(std::lround(frame.x())), int(std::lround(frame.y())),
                      int(std::lround(frame.width())), int(std::lround(frame.height()))));
    // Qt moves windows to whole points; a pointer between them, as it rests on every other pixel
    // at two pixels per point, would leave the panel half a point off it.
    if (isVisible() && frame.topLeft() != QPointF(geometry().topLeft())) {
        WindowManagerSupport::moveTo(windowHandle(), frame.topLeft());
    }
}

QRectF WidgetPanelWindow::frame() const
{
    const QRect shown(int(std::lround(m_frame.x())), int(std::lround(m_frame.y())),
                      int(std::lround(m_frame.width())), int(std::lround(m_frame.height())));
    return shown == geometry() ? m_frame : QRectF(geometry());
}

void WidgetPanelWindow::keepOnDisplays()
{
    const QRect frame = geometry();
    if (!isVisible() || DisplayWatch::holdsWhole(frame)) {
        return;
    }
    QScreen *screen = DisplayWatch::holdingMost(frame);
    if (!screen) {
        return;
    }
    const ScreenSpace screens = space();
    const QRectF visible = screens.fromQt(QRectF(screen->availableGeometry()));
    const QRectF current = screens.fromQt(this->frame());
    const QPointF origin = WidgetPanelPlacement::clamped(current.topLeft(), current.size(), visible);
    place(screens.toQt(QRectF(origin, current.size())));
    // A shorter display gets a shorter panel.
    scheduleFit();
}

bool WidgetPanelWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_panel || watched == m_host) && event->type() == QEvent::LayoutRequest) {
        scheduleFit();
    }
    return QWidget::eventFilter(watched, event);
}

void WidgetPanelWindow::mousePressEvent(QMouseEvent *event)
{
    // Reaches here only where no control of the panel took the press: above the divider that is
    // the margin, the icon and the title, which move the window as its title bar would.
    const QPoint inPanel = m_panel->mapFrom(this, event->position().toPoint());
    if (event->button() == Qt::LeftButton && windowHandle() && m_panel->rect().contains(inPanel)
        && inPanel.y() < m_panel->topAreaBottom()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WidgetPanelWindow::keyPressEvent(QKeyEvent *event)
{
    // Reaches here only when no field or control of the panel used the key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
