#pragma once

#include "platform/RunningApp.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Reads the user's newest note and mail inbox for the Mail and Notes widgets. Every read starts
// and returns at once; its outcome arrives in the published state. Main thread only.
class NativeProductivity : public QObject
{
    Q_OBJECT

public:
    // Reads nothing.
    explicit NativeProductivity(QObject *parent = nullptr);

    // The inbox's unread count; none until a Mail read succeeded.
    const std::optional<int> &unread() const { return m_unread; }
    const QString &noteTitle() const { return m_noteTitle; }
    const QString &noteBody() const { return m_noteBody; }
    const QString &noteID() const { return m_noteID; }
    // The error sentence of the last failed read, by source key ("notes", "mail").
    const QHash<QString, QString> &errors() const { return m_errors; }

    // The minute's work: reads each source the user connected (`connections`) while a widget of
    // its family is shown (`families`) and its app runs.
    void connectWanted(const QStringList &connections, const QSet<QString> &families,
                       const QList<RunningApp> &running);

    // Notes cannot be read on this system yet: publishes that as the Notes error.
    void connectNotes();
    // Mail cannot be read on this system yet: publishes that as the Mail error.
    void connectMail();

Q_SIGNALS:
    void changed();
    // A read of the source ("notes", "mail") succeeded.
    void connected(const QString &key);

private:
    std::optional<int> m_unread;
    QString m_noteTitle;
    QString m_noteBody;
    QString m_noteID;
    QHash<QString, QString> m_errors;
};
