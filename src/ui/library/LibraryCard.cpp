#include "ui/library/LibraryCard.h"

#include "model/catalog/Catalog.h"
#include "model/common/BlockingPool.h"
#include "model/common/DisplayText.h"
#include "model/dock/DockMetrics.h"
#include "platform/painting/ContinuousCorners.h"
#include "store/AppStore.h"
#include "store/WidgetTransfer.h"
#include "ui/library/LibraryPreviews.h"
#include "ui/theme/StyledAppIcon.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double previewRadius = 13;
constexpr double previewTint = 0.065;
constexpr double iconSide = 44;
constexpr double pickerSymbolSize = 26;
constexpr double titleGap = 6;

// Twice the icon's side.
QSize iconPixels()
{
    return QSize(int(iconSide), int(iconSide)) * 2;
}

// Icons are read from files, which may lie on a mount that hangs: never on Qt's shared pool.
QThreadPool &iconReads()
{
    static QThreadPool &pool = BlockingPool::make(2);
    return pool;
}

// A card is one button to assistive technology, "Add " and its title, whatever its live tile
// holds: the tile's own texts and controls are no elements of their own.
class CardAccessible : public QAccessibleWidget
{
public:
    explicit CardAccessible(LibraryCard *card)
        : QAccessibleWidget(card, QAccessible::Button)
    {
    }

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &name) override
    {
        if (name == pressAction()) {
            Q_EMIT static_cast<LibraryCard *>(widget())->activated();
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *cardFactory(const QString &className, QObject *object)
{
    if (className == "LibraryCard"_L1 && object && object->isWidgetType()) {
        return new CardAccessible(static_cast<LibraryCard *>(object));
    }
    return nullptr;
}

// The ring a card shows while it has the keyboard's focus, above its live tile.
class CardFocusRing : public QWidget
{
public:
    explicit CardFocusRing(QWidget *card)
        : QWidget(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ThemeColor::electric().resolve(Theme::scheme(palette())), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            ContinuousCorners::roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), previewRadius));
    }
};

} // namespace

LibraryCard::LibraryCard(LibraryEntry entry, AppStore &store, LibraryPreviews &previews, QWidget *parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_store(store)
    , m_previews(previews)
{
    // Before anything that tells assistive technology about the card: with a screen reader on,
    // that asks for the card's element at once and keeps the first one it gets.
    static const bool accessible = [] {
        QAccessible::installFactory(cardFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    const int side = int(std::ceil(cardWidth(m_entry)));
    setFixedSize(side, int(cardHeight));
    setCursor(Qt::PointingHandCursor);
    setToolTip(u"Add "_s + DisplayText::clipped(m_entry.title));
    setAccessibleName(u"Add "_s + m_entry.title);
    // Reached with Tab and pressed with Space or Return, as a button is.
    setFocusPolicy(Qt::TabFocus);
    m_focusRing = new CardFocusRing(this);
    m_focusRing->setGeometry(previewFrame().toAlignedRect());

    if (m_entry.icon) {
        // The icon style is the user's, and follows their settings.
        connect(&m_store, &AppStore::settingsChanged, this, [this] { update(); });
    }
}

LibraryCard::~LibraryCard() = default;

double LibraryCard::cardWidth(const LibraryEntry &entry)
{
    if (entry.picker) {
        return pickerWidth;
    }
    if (entry.icon) {
        return iconCardWidth;
    }
    if (entry.widget) {
        return Catalog::find(entry.widget->kind).width;
    }
    return iconCardWidth;
}

void LibraryCard::setEntry(LibraryEntry entry)
{
    m_entry = std::move(entry);
}

void LibraryCard::showPreview()
{
    if (m_tile || m_entry.icon || m_entry.picker || !m_entry.widget) {
        return;
    }
    // The dock's own tile, at its own size: what the user gets is what the card shows.
    const DockWidget shown = m_previews.widget(*m_entry.widget);
    m_tile = new WidgetTile(shown, m_previews.store(), this);
    m_tile->setGeometry(0, 0, int(std::ceil(Catalog::find(shown.kind).width)), int(DockMetrics::tileHeight));
    // The card takes every press: a tile's own controls do nothing in the library.
    m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tile->show();
    m_focusRing->raise();
}

void LibraryCard::loadIcon()
{
    // The worker draws from a copy of its own: an icon's engine keeps what it drew, and the
    // card's copy shares its engine with the icon cache's, which the main thread draws from.
    QIcon icon = *m_entry.icon;
    icon.detach();
    const qreal ratio = qApp->devicePixelRatio();
    m_iconRead = new QFutureWatcher<QImage>(this);
    connect(m_iconRead, &QFutureWatcherBase::finished, this, [this] {
        const QImage picture = m_iconRead->result();
        m_iconRead->deleteLater();
        m_iconRead = nullptr;
        if (iconPending()) {
            takeIcon(picture);
            update();
        }
    });
    auto promise = std::make_shared<QPromise<QImage>>();
    m_iconRead->setFuture(promise->future());
    promise->start();
    iconReads().start([promise, icon = std::move(icon), ratio] {
        promise->addResult(icon.pixmap(iconPixels(), ratio).toImage());
        promise->finish();
    });
}

void LibraryCard::takeIcon(QImage image)
{
    m_iconImage = std::move(image);
    m_icon = std::make_unique<StyledAppIcon>(m_iconImage, m_store.config().desktopOptions().appIconStyle);
}

QSize LibraryCard::sizeHint() const
{
    return size();
}

QRectF LibraryCard::previewFrame() const
{
    return QRectF(0, 0, width(), previewHeight);
}

void LibraryCard::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Theme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = previewFrame();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::primary().withAlpha(previewTint).resolve(scheme));
    painter.drawPath(ContinuousCorners::roundedRect(frame, previewRadius));

    if (iconPending()) {
        if (window()->testAttribute(Qt::WA_DontShowOnScreen)) {
            // Nobody waits for the first picture of a window that is never on a screen.
            takeIcon(m_entry.icon->pixmap(iconPixels()).toImage());
        } else if (!m_iconAsked) {
            // Read once this picture is done, so that the first picture of the window is drawn
            // undisturbed, and only for a card that is drawn.
            m_iconAsked = true;
            QTimer::singleShot(0, this, &LibraryCard::loadIcon);
        }
    }
    if (m_icon) {
        m_icon->update(m_iconImage, m_store.config().desktopOptions().appIconStyle, scheme);
        const QRectF box(frame.center().x() - iconSide / 2, frame.center().y() - iconSide / 2, iconSide,
                         iconSide);
        m_icon->paint(painter, box);
    } else if (m_entry.picker) {
        const QString symbol
            = *m_entry.picker == LibraryEntry::appsPicker ? u"plus.app"_s : u"folder.badge.plus"_s;
        const double side = SymbolCatalog::side(pickerSymbolSize);
        const QRectF box(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
        SymbolCatalog::shared().draw(painter, box, symbol, ThemeColor::primary().resolve(scheme));
    }

    const QFont font
        = Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::medium, Theme::TextFace::standard);
    painter.setFont(font);
    painter.setPen(ThemeColor::muted().resolve(scheme));
    const QFontMetricsF metrics(font);
    const QRectF line(0, frame.bottom() + titleGap, width(), metrics.height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     metrics.elidedText(DisplayText::clipped(m_entry.title), Qt::ElideRight, width()));
}

void LibraryCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = event->position().toPoint();
}

void LibraryCard::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    if ((event->position().toPoint() - *m_pressed).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    m_pressed.reset();
    startDrag();
}

void LibraryCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool clicked
        = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed.reset();
    if (clicked) {
        Q_EMIT activated();
    }
}

void LibraryCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) {
            Q_EMIT activated();
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void LibraryCard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_focusRing->show();
    m_focusRing->raise();
}

void LibraryCard::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_focusRing->hide();
}

void LibraryCard::startDrag()
{
    // The picker entries carry nothing, so no dock takes them.
    if (!m_entry.widget) {
        return;
    }
    auto *mime = new QMimeData;
    mime->setText(WidgetTransfer::encode(*m_entry.widget));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(int(std::ceil(width() * ratio)), int(std::ceil(previewHeight * ratio))));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    render(&picture, QPoint(), QRegion(previewFrame().toRect()));
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(int(width() / 2), int(previewHeight / 2)));
    drag->exec(Qt::CopyAction);
}
