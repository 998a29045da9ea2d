#pragma once

#include <QString>
#include <optional>

// One audio device in one direction; identified by `id`. A device with both directions is listed
// once in each, with that direction's volume and mute.
struct AudioEndpoint
{
    quint32 id = 0;
    // Persistent identifier; empty when it cannot be read.
    QString uid;
    // Empty when it cannot be read.
    QString name;
    bool input = false;
    // Mean of the device's volume controls for this direction, 0 to 1; none when unreadable.
    std::optional<float> volume;
    std::optional<bool> muted;
    bool volumeWritable = false;
    bool muteWritable = false;

    bool operator==(const AudioEndpoint &) const = default;
};
