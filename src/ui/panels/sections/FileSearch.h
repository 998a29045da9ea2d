#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <memory>

// The file-name search of a panel: one walk of the home folder at a time, off the main thread.
// A new search stops the one before it, whose answer is then ignored; so does destroying the
// object. Main thread only.
class FileSearch : public QObject
{
    Q_OBJECT

public:
    explicit FileSearch(QString root, QObject *parent = nullptr);
    ~FileSearch() override;

    // At most FileNameSearch::resultLimit matches of the last finished search.
    const QList<QUrl> &results() const { return m_results; }
    bool isLoading() const { return m_loading; }
    // The status line: empty until the first search.
    const QString &message() const { return m_message; }

    // Starts a search for names containing the text as typed; a blank text asks for a name.
    // A root folder that cannot be read reports that searching is unavailable.
    void run(const QString &text);

Q_SIGNALS:
    void changed();

private:
    void cancel();
    void finish(quint64 generation, const QStringList &paths);

    QString m_root;
    QList<QUrl> m_results;
    bool m_loading = false;
    QString m_message;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QFutureWatcher<QStringList> *m_watcher = nullptr;
};
