#include "ui/windows/WindowRow.h"

#include "services/icons/NativeIconCache.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/ThemeColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int windowRowInset = 10;
constexpr int windowRowSpacing = 6;
constexpr double windowRowRadius = 10;
constexpr int windowIconSide = 24;

QPushButton *windowButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    button->setCursor(Qt::PointingHandCursor);
    // The style's least width for a text button would push the fourth out of a narrow panel.
    button->setMinimumWidth(40);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

} // namespace

WindowPictureButton::WindowPictureButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void WindowPictureButton::setPicture(const QImage &picture)
{
    m_picture = picture;
    updateGeometry();
    update();
}

int WindowPictureButton::heightForWidth(int width) const
{
    if (m_picture.isNull() || m_picture.width() <= 0) {
        return 0;
    }
    const double natural = double(width) * m_picture.height() / m_picture.width();
    return int(std::min(natural, double(maximumHeight)));
}

QSize WindowPictureButton::sizeHint() const
{
    return { 240, heightForWidth(240) };
}

void WindowPictureButton::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainterPath clip;
    clip.addRoundedRect(target, 4, 4);
    painter.setClipPath(clip);
    painter.drawImage(target, m_picture);
    if (hasFocus()) {
        painter.setClipping(false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(target.adjusted(1, 1, -1, -1), 4, 4);
    }
}

WindowRow::WindowRow(const AccessibleWindow &window, bool pinnable, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(windowRowInset, windowRowInset, windowRowInset, windowRowInset);
    layout->setSpacing(windowRowSpacing);

    m_picture = new WindowPictureButton(this);
    m_picture->setAccessibleName(u"Switch to "_s + window.title);
    m_picture->setToolTip(SectionKit::plainToolTip(u"Switch to "_s + window.title));
    m_picture->hide();
    layout->addWidget(m_picture);

    auto *identity = new QHBoxLayout;
    identity->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setFixedSize(windowIconSide, windowIconSide);
    icon->setPixmap(NativeIconCache::shared().icon(window.app).pixmap(QSize(windowIconSide, windowIconSide), devicePixelRatioF()));
    icon->setAccessibleName(window.app.name.isEmpty() ? u"App"_s : window.app.name);
    identity->addWidget(icon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_title = textLabel(window.title, Theme::TextSize::body, Theme::TextWeight::semibold, Theme::TextFace::standard,
                        this);
    m_title->setWordWrap(true);
    // At most two lines of a long title.
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2);
    names->addWidget(m_title);
    QLabel *app = captionLabel(window.app.name.isEmpty() ? u"App"_s : window.app.name, this);
    app->setWordWrap(false);
    names->addWidget(app);
    identity->addLayout(names, 1);
    layout->addLayout(identity);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_switch = windowButton(tr("Switch"), this);
    m_minimize = windowButton(window.minimized ? tr("Restore") : tr("Minimize"), this);
    m_close = windowButton(tr("Close"), this);
    buttons->addWidget(m_switch);
    buttons->addWidget(m_minimize);
    buttons->addWidget(m_close);
    if (pinnable) {
        m_pin = windowButton(QString(), this);
        setPinned(false);
        buttons->addWidget(m_pin);
        connect(m_pin, &QPushButton::clicked, this, [this] { Q_EMIT pinRequested(m_window); });
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_picture, &QAbstractButton::clicked, this, [this] { Q_EMIT raiseRequested(m_window); });
    connect(m_switch, &QPushButton::clicked, this, [this] { Q_EMIT raiseRequested(m_window); });
    connect(m_minimize, &QPushButton::clicked, this, [this] { Q_EMIT minimizeRequested(m_window); });
    connect(m_close, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(m_window); });
}

void WindowRow::setPinned(bool pinned)
{
    if (!m_pin) {
        return;
    }
    m_pin->setText(pinned ? tr("Pinned") : tr("Pin"));
    m_pin->setToolTip(pinned ? tr("This window is on the dock")
                             : tr("Keep this window on the dock as a widget"));
    m_pin->setEnabled(!pinned);
    m_pin->setCursor(pinned ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void WindowRow::setPicture(const QImage &picture)
{
    if (picture.cacheKey() == m_picture->picture().cacheKey() && !picture.isNull()) {
        return;
    }
    m_picture->setPicture(picture);
    m_picture->setVisible(!picture.isNull());
}

void WindowRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::tile().resolve(SectionKit::scheme(*this)));
    painter.drawRoundedRect(QRectF(rect()), windowRowRadius, windowRowRadius);
}
