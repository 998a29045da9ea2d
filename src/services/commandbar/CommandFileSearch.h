#pragma once

#include "model/commandbar/CommandItem.h"

#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

// The command bar's search of the home folder by file name: a bounded walk off the main thread,
// one at a time. Starting another search or stopping cancels the walk under way, whose answer is
// then dropped; so does destroying the object. Main thread only.
class CommandFileSearch : public QObject
{
    Q_OBJECT

public:
    // The newest matches become items.
    static constexpr qsizetype keptResults = 25;
    // Entries a walk looks at, whatever their names, so that a huge home folder cannot keep
    // one going for minutes; the newest matches among them are kept as it goes.
    static constexpr qsizetype walkedEntries = 200'000;

    explicit CommandFileSearch(QString root, QObject *parent = nullptr);
    ~CommandFileSearch() override;

    // Starts a walk for names that contain the text, ignoring case and diacritics.
    void start(const QString &text);
    void stop();
    bool isRunning() const { return m_cancelled != nullptr; }

    // The items of the keptResults newest matches, newest first (equal dates by path): "file:"
    // and the path as id, the name as title, the folder as subtitle, ranked 0.25 for the newest
    // down by 0.01 a place. Pure; any thread.
    static QList<CommandItem> items(QList<QFileInfo> matches);

Q_SIGNALS:
    // The items of the latest walk, which has ended.
    void finished(const QList<CommandItem> &items);

private:
    QString m_root;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
