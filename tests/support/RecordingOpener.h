#pragma once

#include "platform/Opener.h"

#include <QList>
#include <QString>
#include <QStringList>

// An opener for tests: it opens nothing and writes down each request the opener's decision
// let through, in order, as "openFile <path>", "openFolder <path>", "reveal <path>" or
// "launchEntry <path>", with the files of a launch appended one per word. Every request
// succeeds unless `succeeds` is false.
class RecordingOpener : public Opener
{
public:
    QStringList requests;
    bool succeeds = true;

    bool reveal(const QString &path) override { return record(QStringLiteral("reveal ") + path); }

protected:
    bool openDocument(const QString &path) override { return record(QStringLiteral("openFile ") + path); }
    bool openDirectory(const QString &path) override { return record(QStringLiteral("openFolder ") + path); }
    bool startEntry(const QString &entryPath, const QStringList &files) override
    {
        QStringList words { QStringLiteral("launchEntry"), entryPath };
        words.append(files);
        return record(words.join(QLatin1Char(' ')));
    }

private:
    bool record(const QString &request)
    {
        requests.append(request);
        return succeeds;
    }
};
