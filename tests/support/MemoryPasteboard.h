#pragma once

#include "platform/Pasteboard.h"

#include <QMimeData>
#include <memory>

// A pasteboard held in memory, for tests.
class MemoryPasteboard : public Pasteboard
{
public:
    qint64 changeCount() const override { return m_changeCount; }
    const QMimeData *contents() const override { return m_contents.get(); }

    void setText(const QString &text) override { copyText(text); }

    void copyText(const QString &text)
    {
        m_contents = std::make_unique<QMimeData>();
        m_contents->setText(text);
        ++m_changeCount;
    }

    // A copy with any formats, such as a password manager's hints.
    void copy(std::unique_ptr<QMimeData> contents)
    {
        m_contents = std::move(contents);
        ++m_changeCount;
    }

private:
    qint64 m_changeCount = 0;
    std::unique_ptr<QMimeData> m_contents;
};
