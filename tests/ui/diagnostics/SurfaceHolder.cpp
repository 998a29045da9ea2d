#include "ui/diagnostics/SurfaceHolder.h"

#include <QVBoxLayout>

SurfaceHolder::SurfaceHolder(QWidget *view, std::function<void()> restore)
    : m_view(view)
    , m_restore(std::move(restore))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

// The view goes first: it must not see the store change back.
SurfaceHolder::~SurfaceHolder()
{
    delete m_view;
    if (m_restore) {
        m_restore();
    }
}
