/*
 * Holds two fixed tables of buttons and returns one of them by widget kind. Captions, symbols and
 * addresses are constants, so nothing here depends on an account or on the network.
 */
#include "model/faces/StudioLinks.h"

using namespace Qt::StringLiterals;

namespace StudioLinks {

// The lists are built once, on the first call, and live until the program ends, so callers may
// keep the reference. List order is the order callers receive.
const QList<StudioAction> &actions(const QString &kind)
{
    // The channel segment stays "UC" with nothing after it: the studio itself picks the
    // signed-in channel.
    static const QList<StudioAction> video {
        { u"Dashboard"_s, u"square.grid.2x2"_s, u"https://studio.youtube.com"_s },
        { u"Videos"_s, u"play.rectangle"_s, u"https://studio.youtube.com/channel/UC/videos"_s },
        { u"Analytics"_s, u"chart.bar"_s, u"https://studio.youtube.com/channel/UC/analytics"_s },
        { u"Comments"_s, u"text.bubble"_s, u"https://studio.youtube.com/channel/UC/comments"_s },
        { u"Upload"_s, u"arrow.up.circle"_s, u"https://www.youtube.com/upload"_s },
        { u"YouTube"_s, u"play.fill"_s, u"https://www.youtube.com"_s },
    };
    static const QList<StudioAction> messages {
        { u"For You"_s, u"house"_s, u"https://x.com/home"_s },
        { u"Notifications"_s, u"bell"_s, u"https://x.com/notifications"_s },
        { u"Messages"_s, u"envelope"_s, u"https://x.com/messages"_s },
        { u"Articles"_s, u"doc.text"_s, u"https://x.com/i/articles"_s },
        { u"Bookmarks"_s, u"bookmark"_s, u"https://x.com/i/bookmarks"_s },
        { u"Creator Studio"_s, u"chart.bar"_s, u"https://x.com/i/jf/creators/studio"_s },
    };
    // The match is exact and case-sensitive; an unknown or empty kind gets the second table, so
    // the result is never an empty list.
    return kind == "youtubeStudio"_L1 ? video : messages;
}

} // namespace StudioLinks
