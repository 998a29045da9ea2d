#pragma once

#include <QWidget>

// The application's icon, scaled to fit a square of the given side, sharp at any density.
class AppIconView : public QWidget
{
    Q_OBJECT

public:
    explicit AppIconView(int side, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
