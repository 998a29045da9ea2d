#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

template<typename T>
class QFutureWatcher;

// Copies of files dropped on folder tiles, made off the main thread so that a large one never
// holds up the dock. Copies run one at a time in the order they were asked for; the outcome
// arrives when a copy ends. Destroying the object stops the running copy (what it had made is
// removed) and drops the waiting ones. Main thread only.
class FolderCopies : public QObject
{
    Q_OBJECT

public:
    explicit FolderCopies(QObject *parent = nullptr);
    ~FolderCopies() override;

    // Starts copying the paths into the folder (see FileShelf::copyIntoFolder).
    void copy(const QStringList &paths, const QString &folder);

    // Whether a copy is running or waiting.
    bool isBusy() const { return !m_copies.isEmpty(); }

Q_SIGNALS:
    // A copy ended: one sentence per item that could not be copied, in order.
    void finished(const QString &folder, const QStringList &failures);

private:
    struct Copy
    {
        QString folder;
        QFutureWatcher<QStringList> *watcher = nullptr;
    };

    void ended(QFutureWatcher<QStringList> *watcher);

    QThreadPool m_pool;
    QList<Copy> m_copies;
};
