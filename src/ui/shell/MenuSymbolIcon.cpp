#include "ui/shell/MenuSymbolIcon.h"

#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace {

class SymbolIconEngine : public QIconEngine
{
public:
    explicit SymbolIconEngine(const QString &name)
        : m_name(name)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        SymbolCatalog::shared().draw(*painter, rect, m_name, ink(mode));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const int side = qRound(std::min(size.width(), size.height()) * scale);
        QPixmap picture = QPixmap::fromImage(SymbolCatalog::shared().render(m_name, side, ink(mode)));
        picture.setDevicePixelRatio(scale);
        return picture;
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_name); }
    QString key() const override { return QStringLiteral("HalvornMenuSymbol"); }
    bool isNull() override { return !SymbolCatalog::shared().contains(m_name); }

private:
    // Read at drawing time, so a change of the colour scheme needs no new icons.
    static QColor ink(QIcon::Mode mode)
    {
        const QPalette palette = QApplication::palette("QMenu");
        switch (mode) {
        case QIcon::Active:
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::Text);
        case QIcon::Normal:
            break;
        }
        return palette.color(QPalette::Active, QPalette::Text);
    }

    QString m_name;
};

// The status item's picture at one size in device pixels.
QPixmap badge(int pixels)
{
    QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::electric().resolve(ColorScheme::light));
    const QRectF square
        = QRectF(picture.rect()).adjusted(pixels / 32.0, pixels / 32.0, -pixels / 32.0, -pixels / 32.0);
    const double radius = square.width() * 0.22;
    painter.drawRoundedRect(square, radius, radius);
    const int inner = qRound(pixels * 0.72);
    const QImage symbol = SymbolCatalog::shared().render(MenuSymbolIcon::statusSymbol, inner, Qt::white);
    painter.drawImage(QPoint((pixels - inner) / 2, (pixels - inner) / 2), symbol);
    painter.end();
    return QPixmap::fromImage(picture);
}

} // namespace

namespace MenuSymbolIcon {

QIcon of(const QString &name)
{
    if (!SymbolCatalog::shared().contains(name)) {
        return {};
    }
    return QIcon(new SymbolIconEngine(name));
}

QIcon statusItem()
{
    QIcon icon;
    for (const int pixels : { 16, 22, 24, 32, 48, 64, 128 }) {
        icon.addPixmap(badge(pixels));
    }
    return icon;
}

} // namespace MenuSymbolIcon
