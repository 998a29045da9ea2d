#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

class BrowserVideoPreview;
class QPainter;

// The latest picture of the browser's video, fitted into the view with rounded corners, or a
// red play sign while there is none. While on screen it counts as a viewer of the preview, so
// pictures are read only while one can be seen.
class BrowserVideoImage : public QWidget
{
    Q_OBJECT

public:
    static constexpr double cornerRadius = 7;

    explicit BrowserVideoImage(BrowserVideoPreview &preview, QWidget *parent = nullptr);
    ~BrowserVideoImage() override;

    // The picture fitted into `area` without distortion, centred, its corners rounded; false
    // (and nothing drawn) for a null picture.
    static bool paintPicture(QPainter &painter, const QRectF &area, const QImage &picture);
    // What a screen reader says of a shown picture.
    static QString description();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateDescription();

    BrowserVideoPreview &m_preview;
    bool m_viewing = false;
};
