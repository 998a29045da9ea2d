#pragma once

#include <QList>
#include <QString>

// One page of a creator's studio: the button's caption, its symbol and the address it opens.
struct StudioAction
{
    QString title;
    QString symbol;
    QString url;

    bool operator==(const StudioAction &) const = default;
};

// The six fixed pages a studio widget links to, one list per service.
namespace StudioLinks {

// The video service's studio pages for the kind "youtubeStudio" exactly, the short-message
// service's for every other kind. Every address is an absolute https address.
const QList<StudioAction> &actions(const QString &kind);

} // namespace StudioLinks
