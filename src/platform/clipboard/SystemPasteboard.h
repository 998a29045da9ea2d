#pragma once

#include "platform/Pasteboard.h"

#include <QObject>

// The desktop clipboard: its change count grows with every change Qt reports, and a reader
// looks at it over an X connection of its own. Needs a QGuiApplication.
class SystemPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT

public:
    explicit SystemPasteboard(QObject *parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    std::unique_ptr<PasteboardReader> reader(const std::atomic_bool &stop) const override;
    std::unique_ptr<PasteboardReader> selectionReader(const std::atomic_bool &stop) const override;
    void write(QMimeData *contents) override;
    void setText(const QString &text) override;

private:
    qint64 m_changeCount = 0;
    // The X display Qt runs on; empty when it runs on none.
    QByteArray m_display;
};
