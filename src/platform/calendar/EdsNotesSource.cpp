/*
 * Finds the memo changed last across the enabled memo lists of evolution-data-server. newest()
 * opens one session, connects to the lists in turn, asks each for its memos and keeps the best
 * candidate so far, with changedAt() giving the time to compare. A list that cannot be opened or
 * read is passed over, and newest() throws when none answered. isAvailable() looks only at which
 * lists are enabled and opens none of them.
 */
#include "platform/calendar/EdsNotesSource.h"

#include "model/common/DomainError.h"
#include "platform/EdsSession.h"

#include <libecal/libecal.h>
#include <optional>

namespace {

// Null gives an empty string, so a memo without a summary or description needs no check.
QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// When the memo was changed last: LAST-MODIFIED, else CREATED; none without either.
std::optional<qint64> changedAt(ICalComponent *memo)
{
    struct Stamp
    {
        ICalPropertyKind kind;
        ICalTime *(*value)(ICalProperty *);
    };
    for (const Stamp stamp : { Stamp { I_CAL_LASTMODIFIED_PROPERTY, &i_cal_property_get_lastmodified },
                               Stamp { I_CAL_CREATED_PROPERTY, &i_cal_property_get_created } }) {
        const GObjectRef<ICalProperty> property(i_cal_component_get_first_property(memo, stamp.kind));
        if (!property) {
            continue;
        }
        const GObjectRef<ICalTime> time(stamp.value(property.get()));
        // A property whose time is null counts as absent, so an unusable LAST-MODIFIED still falls
        // through to CREATED.
        if (time && !i_cal_time_is_null_time(time.get())) {
            return qint64(i_cal_time_as_timet(time.get()));
        }
    }
    return std::nullopt;
}

} // namespace

QString EdsNotesSource::unreachableSentence()
{
    return QStringLiteral("Evolution's memo lists couldn't be reached. Open Evolution, then connect again.");
}

bool EdsNotesSource::isAvailable(std::stop_token stop)
{
    EdsSession session(stop);
    return !session.enabledSources(E_SOURCE_EXTENSION_MEMO_LIST).isEmpty();
}

LatestNote EdsNotesSource::newest(std::stop_token stop)
{
    EdsSession session(stop);
    const QList<GObjectRef<ESource>> lists = session.enabledSources(E_SOURCE_EXTENSION_MEMO_LIST);
    LatestNote newest;
    std::optional<qint64> newestAt;
    bool answered = false;
    for (const GObjectRef<ESource> &list : lists) {
        if (session.isCancelled()) {
            return {};
        }
        const GObjectRef<ECalClient> client(E_CAL_CLIENT(
            e_cal_client_connect_sync(list.get(), E_CAL_CLIENT_SOURCE_TYPE_MEMOS, EdsSession::skipConnectWait,
                                      session.cancellable(), nullptr)));
        if (!client) {
            continue;
        }
        GSList *memos = nullptr;
        if (!e_cal_client_get_object_list_sync(client.get(), "#t", &memos, session.cancellable(), nullptr)) {
            continue;
        }
        // A list without memos counts as an answer too: the result is then an empty note, not an
        // error.
        answered = true;
        for (GSList *item = memos; item; item = item->next) {
            auto *memo = static_cast<ICalComponent *>(item->data);
            if (i_cal_component_isa(memo) != I_CAL_VJOURNAL_COMPONENT) {
                continue;
            }
            const std::optional<qint64> at = changedAt(memo);
            // The first memo found stands until one is newer; a memo without a date is never newer.
            if (!newest.id.isEmpty() && (!at || (newestAt && *at <= *newestAt))) {
                // With memos undated, 100, 90 and 100 in that order, the second replaces the first
                // and the last two are skipped: a tie keeps the earlier find.
                continue;
            }
            newest
                = LatestNote { text(i_cal_component_get_uid(memo)), text(i_cal_component_get_summary(memo)),
                               text(i_cal_component_get_description(memo)) };
            newestAt = at;
        }
        // The texts were copied into QStrings above, so the note outlives the list freed here.
        e_client_util_free_object_slist(memos);
    }
    // A cancelled call fails just as an unreachable list does, so a stop must be sorted out before
    // the test below would throw for it.
    if (session.isCancelled()) {
        return {};
    }
    if (!answered) {
        throw DomainError(EdsSession::registryCanStart()
                              ? unreachableSentence()
                              : EdsSchema::missingSentence(QStringLiteral("Evolution's memo lists")));
    }
    return newest;
}
