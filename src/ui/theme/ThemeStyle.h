#pragma once

#include <QProxyStyle>

// The platform's own style, with the outline of a bordered text field in the theme's ink at a
// strength that shows on either scheme: the platform draws it a shade darker than the window,
// which on a dark surface is no outline at all. A borderless field stays borderless, and a
// field with the focus keeps the platform's accent ring. Frames (labels among them) keep the
// contents margins they were given through their first polish. A layout that sets no spacing of
// its own, the platform's dialogs among them, stands its items the default spacing apart. A push
// button with a bezel keeps the room the desktop's own buttons keep beside their label. A text
// field's clear button is the clear symbol in the field's placeholder colour, drawn from the
// symbol font in whichever scheme shows, not the platform's picture: that one is a grey made for
// light windows, and reading it first loads every picture format the toolkit knows.
class ThemeStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ThemeStyle();

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // Between a push button's label and its bezel, on the left and on the right.
    static constexpr int buttonPadding = 10;
};
