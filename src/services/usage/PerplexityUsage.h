#pragma once

#include "services/connection/RemoteValue.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// Reads the remaining Perplexity allowances through the user's signed-in web session.
// Main thread only.
class PerplexityUsage : public QObject
{
    Q_OBJECT

public:
    // Opens no window and loads nothing.
    explicit PerplexityUsage(QObject *parent = nullptr);

    // The line shown in the sign-in window.
    const QString &message() const { return m_message; }

    // The widget's allowances. There is no signed-in session to read yet, so every read fails
    // with DomainError telling the user to finish signing in.
    QCoro::Task<RemoteValue> read();

Q_SIGNALS:
    void changed();

private:
    QString m_message;
};
