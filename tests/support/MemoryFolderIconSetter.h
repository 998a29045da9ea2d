#pragma once

#include "platform/FolderIconSetter.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Folder icons kept in memory: each call is written down and answered with `outcome`, at once.
class MemoryFolderIconSetter : public FolderIconSetter
{
public:
    struct Call
    {
        QString folder;
        std::optional<QString> icon;
    };

    Outcome outcome = Outcome::done;
    QList<Call> calls;
    // The icon each folder has now.
    QMap<QString, QString> icons;

    QCoro::Task<Outcome> set(QString folder, std::optional<QString> icon) override
    {
        calls.append({ folder, icon });
        if (outcome == Outcome::done) {
            if (icon) {
                icons.insert(folder, *icon);
            } else {
                icons.remove(folder);
            }
        }
        co_return outcome;
    }

    QCoro::Task<std::optional<QString>> customIcon(QString folder) override
    {
        co_return icons.contains(folder) ? std::optional(icons.value(folder)) : std::nullopt;
    }
};
