/*
 * Hosts a TileView inside an ordinary widget, owning it and repainting on its change signal.
 */
#include "ui/system/TileViewFrame.h"

#include "ui/panels/sections/SectionKit.h"
#include "ui/tiles/host/TileView.h"

#include <QPainter>

TileViewFrame::TileViewFrame(std::unique_ptr<TileView> view, QWidget *parent)
    : QWidget(parent)
    , m_view(std::move(view))
{
    connect(m_view.get(), &TileView::changed, this, qOverload<>(&QWidget::update));
}

// Defined here because destroying the unique_ptr needs the complete TileView, which the header
// only declares.
TileViewFrame::~TileViewFrame() = default;

void TileViewFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_view->paint(painter, QRectF(rect()), SectionKit::scheme(*this));
}
