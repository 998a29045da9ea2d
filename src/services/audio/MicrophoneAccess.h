#pragma once

#include <QObject>
#include <functional>

// Whether the program may listen to the microphone. The desktop asks nothing, so the ordinary
// answer grants at once; tests give their own.
class MicrophoneAccess
{
public:
    virtual ~MicrophoneAccess() = default;

    // Answers later, on the main thread; never once `context` is gone.
    virtual void request(QObject *context, std::function<void(bool granted)> answer);
};
