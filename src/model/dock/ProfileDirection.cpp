#include "model/dock/ProfileDirection.h"

#include <QtGlobal>

bool ProfileDirection::isForward(int from, int to, int count)
{
    if (count < 2 || from == to) {
        return true;
    }
    // Wide arithmetic: indices outside the ring must not overflow.
    const qint64 forward = (qint64(to) - from + count) % count;
    const qint64 backward = (qint64(from) - to + count) % count;
    if (forward != backward) {
        return forward < backward;
    }
    return from < to;
}
