#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The Claude activity record as Claude Code's hook writes it: one small JSON file per session.
// Written with the C++ library and POSIX alone, so that the hook runs without loading Qt:
// Claude Code starts it at every tool event and waits for it.
namespace ClaudeHookRecord {

// Record times count seconds from 2001-01-01 00:00:00 UTC, this many Unix seconds.
inline constexpr std::int64_t epochSeconds = 978'307'200;
// The hook reads no more of standard input than this, in reads of readSize bytes.
inline constexpr std::size_t largestEvent = 2'000'000;
inline constexpr std::size_t readSize = 8'192;
// Tool names are cut to this many user-perceived characters.
inline constexpr std::size_t toolLength = 100;

// The hook events the hooks listen to, each with the state it puts a session in.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 9> states { {
    { "SessionStart", "idle" },
    { "UserPromptSubmit", "thinking" },
    { "PreToolUse", "tool" },
    { "PostToolUse", "thinking" },
    { "PostToolUseFailure", "thinking" },
    { "PermissionRequest", "permission" },
    { "Stop", "idle" },
    { "StopFailure", "idle" },
    { "SessionEnd", "ended" },
} };

struct Record
{
    // SHA-256 of the session id's UTF-8 in lowercase hexadecimal; the id itself is never kept.
    std::string session;
    std::string_view state;
    // UTF-16, as the JSON text carried it (an unpaired surrogate included).
    std::u16string tool;
};

// The record of one hook event given as JSON text; none when the text is not valid JSON, not an
// object, has no non-empty string "session_id", or its "hook_event_name" is not in `states`.
std::optional<Record> fromEvent(std::string_view json);

// The first `count` user-perceived characters of `text`.
std::u16string cut(const std::u16string &text, std::size_t count);

// Compact JSON with the members "session", "state", "time" and "tool" in this order; "time" in
// seconds since 2001 UTC written as short as it reads back exactly.
std::string encoded(std::u16string_view session, std::u16string_view state, std::u16string_view tool,
                    std::int64_t unixMilliseconds);

// The record's file name in the activity folder.
std::string fileName(const Record &record);

// Reads one event from `input` (at most largestEvent bytes) and writes its record into
// `folder`, created with its missing parents 0700; the file appears whole, 0600, under its
// name, replacing the session's earlier record. The record is stamped with `unixMilliseconds()`
// once the event has been read and understood. False when nothing was written, for whatever
// reason: the folder is then as it was.
bool writeEvent(int input, const char *folder, const std::function<std::int64_t()> &unixMilliseconds);

} // namespace ClaudeHookRecord
