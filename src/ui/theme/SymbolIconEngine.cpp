/*
 * Draws one symbol in whatever size and mode Qt asks for. paint() goes straight to the painter,
 * while pixmap() is scaledPixmap() at scale 1 and has the catalog render an image. Both ways take
 * their colour from ink(), and the engine keeps no picture that could go stale.
 */
#include "ui/theme/SymbolIconEngine.h"

#include "ui/theme/SymbolCatalog.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

SymbolIconEngine::SymbolIconEngine(QString symbol, QByteArray paletteOf, QPalette::ColorRole role,
                                   QPalette::ColorRole selectedRole)
    : m_symbol(std::move(symbol))
    , m_paletteOf(std::move(paletteOf))
    , m_role(role)
    , m_selectedRole(selectedRole)
{
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    SymbolCatalog::shared().draw(*painter, rect, m_symbol, ink(mode));
}

QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1);
}

QPixmap SymbolIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    // The shorter side counts, in device pixels: a 16 by 20 request at scale 2 renders a side of
    // 32.
    const int side = qRound(std::min(size.width(), size.height()) * scale);
    QPixmap picture = QPixmap::fromImage(SymbolCatalog::shared().render(m_symbol, side, ink(mode)));
    // Without the ratio the picture would show at twice its size on a screen of scale 2.
    picture.setDevicePixelRatio(scale);
    return picture;
}

QIconEngine *SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(*this);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("HalvornSymbol");
}

bool SymbolIconEngine::isNull()
{
    return !SymbolCatalog::shared().contains(m_symbol);
}

QColor SymbolIconEngine::ink(QIcon::Mode mode) const
{
    const QPalette palette = QApplication::palette(m_paletteOf.constData());
    switch (mode) {
    case QIcon::Active:
    case QIcon::Selected:
        // A highlighted item takes another role, not another colour group.
        return palette.color(QPalette::Active, m_selectedRole);
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, m_role);
    case QIcon::Normal:
        break;
    }
    return palette.color(QPalette::Active, m_role);
}
