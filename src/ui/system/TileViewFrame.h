#pragma once

#include <QWidget>
#include <memory>

class TileView;

// A tile's view drawn in a widget of a panel, in the whole of the widget's rectangle and the
// scheme of its window; it draws again whenever the view changes.
class TileViewFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TileViewFrame(std::unique_ptr<TileView> view, QWidget *parent = nullptr);
    ~TileViewFrame() override;

    TileView &view() const { return *m_view; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<TileView> m_view;
};
