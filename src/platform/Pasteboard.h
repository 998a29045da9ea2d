#pragma once

#include <QtGlobal>

class QMimeData;
class QString;

// The general pasteboard: its contents and a count that changes with every copy.
class Pasteboard
{
public:
    virtual ~Pasteboard() = default;

    virtual qint64 changeCount() const = 0;
    // The current contents, or nothing when the pasteboard is empty.
    virtual const QMimeData *contents() const = 0;
    // Replaces the contents with the text alone, as plain text.
    virtual void setText(const QString &text) = 0;
};
