#pragma once

#include "platform/ColorSchemePreference.h"

#include <QImage>
#include <chrono>
#include <memory>

class QWidget;

// Draws a view into a picture without showing anything on a screen: the view takes the
// palette of the scheme and the given size in points, is shown off screen, the event loop runs
// for `settle` so that it can lay out as in a window, and it is drawn at `density` pixels per
// point. A view that cannot take that size is drawn at the size it can take, in the middle. With
// `background` the view's window background is drawn too; without it, what the view leaves clear
// stays transparent.
// A null picture when no picture of that size can be made. Main thread only.
QImage captureOffscreen(QWidget &view, double width, double height, double density, ColorScheme scheme,
                        std::chrono::milliseconds settle, bool background);

// Holds a view at its own fitting size in the middle of whatever size it is given, as a frame that
// centres its content does; what lies around the view is left clear, no window background
// included. For a view whose height follows its content, such as the status panel.
std::unique_ptr<QWidget> centredAtItsOwnSize(std::unique_ptr<QWidget> view);
