#pragma once

#include "model/windows/ZoomToolbar.h"
#include "platform/AccessibleTree.h"

#include <QString>
#include <atomic>
#include <map>
#include <optional>

// One control found on Zoom's meeting toolbar: its label exactly as read and its element.
struct ZoomControl
{
    QString label;
    AccessibleElement element;
};

// What one walk found; empty when no window shows Zoom's meeting toolbar.
struct ZoomInspection
{
    std::map<ZoomAction, ZoomControl> actions;
    std::optional<int> participants;
    std::optional<QString> duration;
};

// A bounded, breadth-first walk of Zoom's accessibility tree for the window that shows its
// meeting controls: the first of its first 10 windows with exactly one microphone control,
// exactly one video control and a share or leave control. Each window is read up to 600
// elements deep in breadth-first order (a queue of at most 1,200); the whole walk stops at its
// deadline (1.5 s unless given) or when `cancelled` is set. Blocks: run it off the main thread.
namespace ZoomInspector {

ZoomInspection inspect(AccessibleTree &tree, qint32 pid, const std::atomic<bool> *cancelled = nullptr,
                       int deadlineMs = ZoomToolbar::deadlineMs);

} // namespace ZoomInspector
