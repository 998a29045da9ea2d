#pragma once

#include <QString>
#include <optional>

// Where this user's short-lived files go when nobody else may see or plant them: the runtime
// folder when it is a real folder of this user that only they can enter, else "halvorn-<uid>"
// in `spareParent`, made owner-only and checked. Nothing when neither is sound (the spare name
// is a link, a file or another user's folder).
namespace PrivateBase {

std::optional<QString> folder(const QString &runtimeFolder, const QString &spareParent);
// Where the spare folder is in `spareParent`, whether or not it exists.
QString spareFolder(const QString &spareParent);
// $XDG_RUNTIME_DIR, or the spare folder in the temporary folder ($TMPDIR, else /tmp).
std::optional<QString> folder();

// A real folder owned by this user that nobody else can enter; links are not followed.
bool isPrivate(const QString &path);

} // namespace PrivateBase
