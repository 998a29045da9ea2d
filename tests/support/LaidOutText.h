#pragma once

#include <QtGlobal>

// The characters the main thread laid out into lines, Qt's own layouts included (a line edit's
// text, a painter's text in a rectangle, a QTextLayout of our own): each QTextLayout::beginLayout
// counts its text's length. Shaping costs with the text it shapes, so a view that lays out only
// what it shows keeps this small however long its texts. A test program that lists
// LaidOutText.cpp among its sources counts every layout.
namespace LaidOutText {

qint64 onMainThread();

} // namespace LaidOutText
