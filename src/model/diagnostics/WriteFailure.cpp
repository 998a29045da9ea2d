/*
 * Maps an errno value to a short clause for the user, grouping codes that call for the same
 * explanation.
 */
#include "model/diagnostics/WriteFailure.h"

#include <cerrno>

namespace WriteFailure {

QString because(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("that folder does not exist");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("that folder cannot be written to");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EEXIST:
    case EISDIR:
        return QStringLiteral("something else already has that name");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    // Also takes 0 and codes not listed above, so the caller never gets an empty clause.
    default:
        return QStringLiteral("the disk did not take it");
    }
}

} // namespace WriteFailure
