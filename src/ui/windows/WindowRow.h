#pragma once

#include "services/windows/AccessibleWindow.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;

// A window's picture as a plain button: scaled to fit, at most 150 points high.
class WindowPictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int maximumHeight = 150;

    explicit WindowPictureButton(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

// One listed window on a rounded tile: its picture when there is one, the app's icon, the
// window's title over the app's name, and the buttons that act on it.
class WindowRow : public QWidget
{
    Q_OBJECT

public:
    WindowRow(const AccessibleWindow &window, bool pinnable, QWidget *parent = nullptr);

    const AccessibleWindow &window() const { return m_window; }
    // Shows the picture above the row, or none for a null one.
    void setPicture(const QImage &picture);

    WindowPictureButton *pictureButton() const { return m_picture; }
    QLabel *titleLabel() const { return m_title; }
    QPushButton *switchButton() const { return m_switch; }
    QPushButton *minimizeButton() const { return m_minimize; }
    QPushButton *closeButton() const { return m_close; }
    // Null on a pinned window's panel.
    QPushButton *pinButton() const { return m_pin; }
    // The window is on the dock already: its pin button says so and cannot pin it again.
    void setPinned(bool pinned);

Q_SIGNALS:
    void raiseRequested(const AccessibleWindow &window);
    void minimizeRequested(const AccessibleWindow &window);
    void closeRequested(const AccessibleWindow &window);
    void pinRequested(const AccessibleWindow &window);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AccessibleWindow m_window;
    WindowPictureButton *m_picture;
    QLabel *m_title;
    QPushButton *m_switch;
    QPushButton *m_minimize;
    QPushButton *m_close;
    QPushButton *m_pin = nullptr;
};
