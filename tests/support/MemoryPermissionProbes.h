#pragma once

#include "platform/PermissionProbes.h"

#include <QList>
#include <QMap>

// Permissions as the test sets them: each answers at once with its set value (none when unset),
// and the pages that can be opened are those the test lists. Reveals are written down.
class MemoryPermissionProbes : public PermissionProbes
{
public:
    QMap<Permission, std::optional<bool>> answers;
    QList<Permission> pages;
    QList<Permission> revealed;

    QCoro::Task<std::optional<bool>> granted(Permission permission) override
    {
        co_return answers.value(permission);
    }
    bool canReveal(Permission permission) const override { return pages.contains(permission); }
    bool reveal(Permission permission) override
    {
        revealed.append(permission);
        return pages.contains(permission);
    }
};
