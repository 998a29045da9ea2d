#pragma once

#include "services/windows/AccessibleWindow.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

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

// A window's title on at most two lines of the width it has, or its app's name on one; what does
// not fit ends the last line with an ellipsis. The lines are laid out once per width: a long list
// measures every row again on each layout pass, and a wrapped label would lay its text out each
// time.
class WindowTitleLabel : public QLabel
{
    Q_OBJECT

public:
    static constexpr int titleLines = 2;

    WindowTitleLabel(const QString &title, int lineLimit, QWidget *parent = nullptr);

    // The lines drawn at the width.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The title's width on one line.
    double advance() const;

    int m_lineLimit;
    mutable double m_advance = -1;
    mutable int m_laidOutWidth = -1;
    mutable QStringList m_lines;
    mutable QList<QStaticText> m_drawn;
};

// One listed window on a rounded tile: its picture when there is one, the app's icon, the
// window's title over the app's name, and the buttons that act on it.
class WindowRow : public QWidget
{
    Q_OBJECT

public:
    WindowRow(const AccessibleWindow &window, bool pinnable, QWidget *parent = nullptr);

    const AccessibleWindow &window() const { return m_window; }
    // Shows the picture above the row, or none for a null one; false when it showed that already.
    bool setPicture(const QImage &picture);

    WindowPictureButton *pictureButton() const { return m_picture; }
    WindowTitleLabel *titleLabel() const { return m_title; }
    WindowTitleLabel *appLabel() const { return m_app; }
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
    WindowTitleLabel *m_title;
    WindowTitleLabel *m_app;
    QPushButton *m_switch;
    QPushButton *m_minimize;
    QPushButton *m_close;
    QPushButton *m_pin = nullptr;
};
