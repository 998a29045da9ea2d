#pragma once

#include "model/settings/Permission.h"

#include <optional>
#include <qcoro/qcorotask.h>

// What this desktop lets Halvorn do, read without prompting and without starting anything, and
// the page of the desktop's settings where the user decides. A probe never blocks its caller: a
// slow or missing service only delays its answer.
class PermissionProbes
{
public:
    virtual ~PermissionProbes() = default;

    // True when granted, false when not; none when it cannot be told.
    virtual QCoro::Task<std::optional<bool>> granted(Permission permission) = 0;
    // Whether the desktop has a settings page for it.
    virtual bool canReveal(Permission permission) const = 0;
    // Opens that page; false when none could be started.
    virtual bool reveal(Permission permission) = 0;
};
