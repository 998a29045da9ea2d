#pragma once

#include <QWidget>
#include <functional>

// A window of the tests holding one view that needed the store changed for it (a
// widget added, another dock style): once the view is gone, `restore` puts the store back, so
// that later renders see it as it was. The view fills the window.
class SurfaceHolder : public QWidget
{
public:
    SurfaceHolder(QWidget *view, std::function<void()> restore);
    ~SurfaceHolder() override;

private:
    QWidget *m_view;
    std::function<void()> m_restore;
};
