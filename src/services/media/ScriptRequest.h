#pragma once

#include "services/media/MediaAction.h"
#include "services/media/MediaSource.h"

#include <QString>
#include <chrono>
#include <optional>

// A script as the ScriptEngine understands it: which source it addresses, what it does before
// it reads the source back, and how long each call to the player may take.
struct ScriptRequest
{
    MediaSource source = MediaSource::spotify;
    std::optional<MediaAction> action;
    std::chrono::milliseconds timeout { 0 };

    bool operator==(const ScriptRequest &) const = default;

    // Reads a script text: one that MediaScripts builds, wrapped in "with timeout of N seconds"
    // … "end timeout". Any other text, or a wrapper without a whole number of seconds from 1 to
    // 3600, does not compile.
    static std::optional<ScriptRequest> compile(const QString &text);
};
