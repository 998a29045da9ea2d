#pragma once

#include <QByteArray>
#include <QIconEngine>
#include <QPalette>
#include <QString>

// One symbol of SymbolCatalog as an icon, in a colour the palette gives each time it is drawn, so
// a change of the colour scheme needs no new icon. The colour is the application's palette for a
// class of widget: `role` of its active colours, `selectedRole` of them on an item under the
// pointer or selected, `role` of its disabled colours on a disabled item.
class SymbolIconEngine : public QIconEngine
{
public:
    // paletteOf: the widget class whose palette gives the colour (QApplication::palette).
    SymbolIconEngine(QString symbol, QByteArray paletteOf, QPalette::ColorRole role,
                     QPalette::ColorRole selectedRole);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QColor ink(QIcon::Mode mode) const;

    QString m_symbol;
    QByteArray m_paletteOf;
    QPalette::ColorRole m_role;
    QPalette::ColorRole m_selectedRole;
};
