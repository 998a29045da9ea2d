#pragma once

#include <QWidget>

class CustomAppIconModel;

// The app icon editor's middle row: the app's own icon, an arrow, and the user's icon (the
// preview, or a placeholder while there is none), each captioned.
class AppIconComparison : public QWidget
{
    Q_OBJECT

public:
    explicit AppIconComparison(const CustomAppIconModel &model, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const CustomAppIconModel &m_model;
};
