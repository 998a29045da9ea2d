// Other programs' windows held in memory: a window control whose windows all show, and a
// capture that gives each window a picture of one colour, can fail one window and can hold
// every read at a gate.
#pragma once

#include "platform/WindowCapture.h"
#include "platform/WindowControl.h"

#include <QColor>
#include <QHash>
#include <QSemaphore>
#include <atomic>

// The test fills the public list; minimizing and closing edit it, while activation is only
// recorded. The single-window lookups answer nothing, whatever the list holds.
class MemoryWindowControl : public WindowControl
{
public:
    bool isTrusted() override { return trusted; }
    QList<ControlledWindow> windows() override { return list; }
    std::optional<ControlledWindow> window(quint32) override { return std::nullopt; }
    std::optional<quint32> activeWindow() override { return std::nullopt; }
    std::optional<QDateTime> launchDate(qint32) override { return std::nullopt; }
    QList<DisplayArea> displays() override { return {}; }
    bool activate(quint32 id) override
    {
        // Recorded in call order, even for an id that is not in the list.
        activated.append(id);
        return true;
    }
    bool setMinimized(quint32 id, bool minimized) override
    {
        for (ControlledWindow &window : list) {
            if (window.id == id) {
                // The two flags are kept opposite, so a minimized window never counts as shown.
                window.minimized = minimized;
                window.shown = !minimized;
            }
        }
        return true;
    }
    bool close(quint32 id) override
    {
        closed.append(id);
        // The window is gone from the next windows() call. An unknown id is still recorded and
        // answered with true.
        list.removeIf([id](const ControlledWindow &window) { return window.id == id; });
        return true;
    }
    bool moveResize(quint32, const QRectF &) override { return true; }

    QList<ControlledWindow> list;
    bool trusted = true;
    QList<quint32> activated;
    QList<quint32> closed;
};

// Grabbers read the settings here through a reference, so the capture must outlive them. Only the
// counters are atomic: set the frames, the failing window and the gate before other threads grab.
class MemoryWindowCapture : public WindowCapture
{
public:
    bool isAvailable() const override { return true; }
    QList<CapturedWindow> windows() override { return {}; }
    bool keepsCoveredPictures() const override { return true; }
    std::unique_ptr<WindowGrabber> grabber(quint32 window) const override
    {
        return std::make_unique<Grabber>(*this, window);
    }

    QHash<quint32, QRect> frames;
    // The window whose grabs return a null image; 0 until a test sets it.
    quint32 failing = 0;
    // Not owned. Each grab takes one permit and does not give it back, so releasing two lets two
    // grabs through; without a gate nothing waits.
    QSemaphore *gate = nullptr;
    // Reads begun, and reads past the gate.
    mutable std::atomic<int> entered { 0 };
    // Mutable because grabbers see the capture as const. With entered at 3 and reads at 1, two
    // grabs have not yet passed the gate.
    mutable std::atomic<int> reads { 0 };

private:
    class Grabber : public WindowGrabber
    {
    public:
        Grabber(const MemoryWindowCapture &capture, quint32 window)
            : m_capture(capture)
            , m_window(window)
        {
        }
        bool isValid() const override { return true; }
        std::optional<CapturedWindow> describe() override
        {
            CapturedWindow window;
            window.id = m_window;
            // A window without an entry gets a null rectangle.
            window.frame = m_capture.frames.value(m_window);
            return window;
        }
        QImage grab(const QRect &, const QSize &size) override
        {
            // Counted before the gate, so a test can tell that a grab has begun while it is still
            // held.
            m_capture.entered.fetch_add(1);
            if (m_capture.gate) {
                m_capture.gate->acquire();
            }
            m_capture.reads.fetch_add(1);
            if (m_window == m_capture.failing) {
                return {};
            }
            QImage picture(size, QImage::Format_RGB32);
            // The low 24 bits of the id become red, green and blue: window 255 is pure blue and
            // window 256 has green 1. Ids that differ only above those bits look the same.
            picture.fill(QColor::fromRgb(m_window));
            return picture;
        }

    private:
        const MemoryWindowCapture &m_capture;
        quint32 m_window;
    };
};
