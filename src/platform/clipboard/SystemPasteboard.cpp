#include "platform/clipboard/SystemPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

SystemPasteboard::SystemPasteboard(QObject *parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_changeCount; });
}

const QMimeData *SystemPasteboard::contents() const
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

void SystemPasteboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
