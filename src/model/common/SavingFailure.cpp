/*
 * Turns an errno value into one finished sentence for the user, made of a shared opening and an
 * ending chosen by the cause.
 */
#include "model/common/SavingFailure.h"

#include "model/common/DisplayText.h"

#include <cerrno>

namespace SavingFailure {

QString sentence(const QString &subject, const QString &folder, int error)
{
    const QString failed = subject + QStringLiteral(" couldn't be saved");
    switch (error) {
    // A used-up quota (EDQUOT) reads the same as a full disk: freeing space helps with both.
    case ENOSPC:
    case EDQUOT:
        return failed + QStringLiteral(" because the disk is full. Make room and try again.");
    case EACCES:
    case EPERM:
        return failed + QStringLiteral(" because Halvorn may not write to ") + DisplayText::isolated(folder)
            + QStringLiteral(". Check that folder's permissions.");
    case EROFS:
        return failed + QStringLiteral(" because ") + DisplayText::isolated(folder)
            + QStringLiteral(" is on a disk that is read-only.");
    case ENOTDIR:
    case EEXIST:
        return failed + QStringLiteral(" because a file stands where ") + DisplayText::isolated(folder)
            + QStringLiteral(" or one of the folders above it should be.");
    case EIO:
        return failed + QStringLiteral(" because the disk reported an error.");
    default:
        // A number not listed above, 0 included, names no cause: "Your clipboard history couldn't
        // be saved. Try again."
        return failed + QStringLiteral(". Try again.");
    }
}

} // namespace SavingFailure
