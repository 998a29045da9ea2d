/*
 * Writes go through Qt's clipboard, while reads get a separate X connection for each reader. The
 * display name is taken once, at construction, and only on the xcb platform; elsewhere both reader
 * methods return null, which callers must expect.
 */
#include "platform/clipboard/SystemPasteboard.h"

#include "platform/clipboard/X11PasteboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

SystemPasteboard::SystemPasteboard(QObject *parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_changeCount; });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_display = qgetenv("DISPLAY");
    }
}

// The reader keeps a reference to the stop flag, not a copy, so the flag must outlive it.
std::unique_ptr<PasteboardReader> SystemPasteboard::reader(const std::atomic_bool &stop) const
{
    if (m_display.isEmpty()) {
        return nullptr;
    }
    return X11PasteboardReader::connect(m_display, stop);
}

std::unique_ptr<PasteboardReader> SystemPasteboard::selectionReader(const std::atomic_bool &stop) const
{
    if (m_display.isEmpty()) {
        return nullptr;
    }
    return X11PasteboardReader::connect(m_display, stop, "PRIMARY");
}

void SystemPasteboard::write(QMimeData *contents)
{
    QGuiApplication::clipboard()->setMimeData(contents, QClipboard::Clipboard);
}

void SystemPasteboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
