/*
 * Answers through the context's event loop, never inside the request call.
 */
#include "services/audio/MicrophoneAccess.h"

void MicrophoneAccess::request(QObject *context, std::function<void(bool granted)> answer)
{
    QMetaObject::invokeMethod(context, [answer = std::move(answer)] { answer(true); }, Qt::QueuedConnection);
}
