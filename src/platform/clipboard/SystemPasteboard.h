#pragma once

#include "platform/Pasteboard.h"

#include <QObject>

// The desktop clipboard through Qt; its change count grows with every change Qt reports.
// Needs a QGuiApplication.
class SystemPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT

public:
    explicit SystemPasteboard(QObject *parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    const QMimeData *contents() const override;
    void setText(const QString &text) override;

private:
    qint64 m_changeCount = 0;
};
