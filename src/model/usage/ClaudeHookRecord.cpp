#include "model/usage/ClaudeHookRecord.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
// The digest functions of their own, which OpenSSL 3 marks as old: its one-shot SHA256() goes
// through the provider machinery, which sets itself up in some 3.5 million instructions (with the
// configuration file read), many times the hook's whole run.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unicode/ubrk.h>
#include <unicode/uvernum.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- Unicode ----

bool hookIsHighSurrogate(char16_t unit)
{
    return unit >= 0xd800 && unit < 0xdc00;
}

bool hookIsLowSurrogate(char16_t unit)
{
    return unit >= 0xdc00 && unit < 0xe000;
}

bool hookIsSurrogate(char16_t unit)
{
    return unit >= 0xd800 && unit < 0xe000;
}

constexpr char32_t hookReplacement = 0xfffd;
constexpr std::string_view hookReplacementUtf8 = "\xef\xbf\xbd";

// Calls `each(point, lone)` for the code points of UTF-16 text; an unpaired surrogate comes as
// itself with `lone` set.
template<typename Each>
void hookEachPoint(std::u16string_view text, Each each)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (hookIsHighSurrogate(unit) && i + 1 < text.size() && hookIsLowSurrogate(text[i + 1])) {
            each(0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(text[i + 1]) - 0xdc00), false);
            ++i;
        } else {
            each(char32_t(unit), hookIsSurrogate(unit));
        }
    }
}

void hookAppendUtf8(std::string &out, char32_t point)
{
    if (point < 0x80) {
        out.push_back(char(point));
    } else if (point < 0x800) {
        out.push_back(char(0xc0 | (point >> 6)));
        out.push_back(char(0x80 | (point & 0x3f)));
    } else if (point < 0x10000) {
        out.push_back(char(0xe0 | (point >> 12)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3f)));
        out.push_back(char(0x80 | (point & 0x3f)));
    } else {
        out.push_back(char(0xf0 | (point >> 18)));
        out.push_back(char(0x80 | ((point >> 12) & 0x3f)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3f)));
        out.push_back(char(0x80 | (point & 0x3f)));
    }
}

// Calls `each(point)` for the code points of UTF-8 text the JSON reader has already checked.
template<typename Each>
void hookEachUtf8Point(std::string_view text, Each each)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int more = lead < 0x80 ? 0 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;
        char32_t point = more == 0 ? lead : lead & (0x3f >> more);
        for (int k = 1; k <= more && i + std::size_t(k) < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3f);
        }
        each(point);
        i += std::size_t(more) + 1;
    }
}

// ---- Lone surrogates ----

// JSON text with each escaped surrogate that lacks its other half written as an escaped U+FFFD
// instead. Standard JSON has no such string, and the JSON reader refuses it, but JavaScript's
// JSON.stringify writes one for a string that holds it, and Claude Code is a JavaScript program.
// `units` tells, for each U+FFFD inside a string in the order the text holds them, the surrogate
// it stands for, or 0 for one the text itself carried.
struct HookStandIns
{
    std::string text;
    std::vector<char16_t> units;
};

// The four hexadecimal digits at `at`, if there are four.
std::optional<char16_t> hookHexUnit(std::string_view text, std::size_t at)
{
    if (text.size() < at + 4) {
        return std::nullopt;
    }
    char16_t unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                               : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        unit = char16_t(unit << 4 | digit);
    }
    return unit;
}

// None when the text has no lone surrogate, which is nearly always.
std::optional<HookStandIns> hookStandIns(std::string_view json)
{
    HookStandIns found;
    bool lone = false;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (!inString || c == '"') {
            inString = !inString && c == '"';
            continue;
        }
        if (json.substr(i, hookReplacementUtf8.size()) == hookReplacementUtf8) {
            found.units.push_back(0);
            i += hookReplacementUtf8.size() - 1;
            continue;
        }
        if (c != '\\' || i + 1 == json.size()) {
            continue;
        }
        const std::optional<char16_t> unit = json[i + 1] == 'u' ? hookHexUnit(json, i + 2) : std::nullopt;
        if (!unit) {
            // Whatever is escaped, a quote or a backslash too, is no string's end; a malformed
            // escape is refused by the reader.
            ++i;
            continue;
        }
        if (hookIsHighSurrogate(*unit) && json.substr(i + 6, 2) == "\\u") {
            if (const std::optional<char16_t> low = hookHexUnit(json, i + 8);
                low && hookIsLowSurrogate(*low)) {
                i += 11;
                continue;
            }
        }
        if (!hookIsSurrogate(*unit)) {
            if (*unit == hookReplacement) {
                found.units.push_back(0);
            }
            i += 5;
            continue;
        }
        if (!lone) {
            found.text = json;
            lone = true;
        }
        found.text.replace(i + 2, 4, "fffd");
        found.units.push_back(*unit);
        i += 5;
    }
    if (!lone) {
        return std::nullopt;
    }
    return found;
}

// ---- Reading ----

// Follows the JSON reader through an event: at most 1,024 nested containers, numbers that fit a
// double, an object at the top; keeps the string values of the wanted members of that object
// (the last of equal names counts; one that is no string counts as missing).
class HookEventReader
{
public:
    static constexpr int deepest = 1'024;
    static constexpr std::array<std::string_view, 3> names { "session_id", "hook_event_name", "tool_name" };

    explicit HookEventReader(const std::vector<char16_t> *standIns)
        : m_standIns(standIns)
    {
    }

    std::array<std::optional<std::u16string>, names.size()> found;

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(std::int64_t) { return scalar(); }
    bool number_unsigned(std::uint64_t) { return scalar(); }
    bool number_float(double, const std::string &text) { return fitsDouble(text) && scalar(); }
    bool binary(std::vector<std::uint8_t> &) { return false; }
    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return m_depth > 0 && open(); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

    bool key(std::string &name)
    {
        const std::u16string text = utf16(name);
        if (m_depth == 1) {
            const auto wanted = std::find_if(names.begin(), names.end(), [&text](std::string_view candidate) {
                return std::equal(candidate.begin(), candidate.end(), text.begin(), text.end());
            });
            m_member = wanted == names.end() ? -1 : int(wanted - names.begin());
        }
        return true;
    }

    bool string(std::string &value)
    {
        if (m_depth == 0) {
            return false;
        }
        std::u16string text = utf16(value);
        if (m_depth == 1 && m_member >= 0) {
            found[std::size_t(m_member)] = std::move(text);
            m_member = -1;
        }
        return true;
    }

private:
    // A value other than a string: a wanted member that holds it counts as missing.
    void settle()
    {
        if (m_depth == 1 && m_member >= 0) {
            found[std::size_t(m_member)].reset();
        }
        m_member = -1;
    }

    bool scalar()
    {
        if (m_depth == 0) {
            return false;
        }
        settle();
        return true;
    }

    bool open()
    {
        settle();
        return ++m_depth <= deepest;
    }

    bool close()
    {
        --m_depth;
        return true;
    }

    // The reader takes numbers beyond a 64-bit integer as doubles; one a double cannot hold is
    // refused. The text carries the locale's decimal point.
    static bool fitsDouble(std::string text)
    {
        std::replace_if(
            text.begin(), text.end(),
            [](char c) { return !(c >= '0' && c <= '9') && c != '-' && c != '+' && c != 'e' && c != 'E'; },
            '.');
        double parsed = 0;
        const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(parsed);
    }

    // The UTF-16 of a string the reader decoded, each stand-in turned back into its surrogate.
    std::u16string utf16(const std::string &text)
    {
        std::u16string out;
        out.reserve(text.size());
        hookEachUtf8Point(text, [this, &out](char32_t point) {
            if (point == hookReplacement && m_standIns && m_nextStandIn < m_standIns->size()) {
                const char16_t unit = (*m_standIns)[m_nextStandIn++];
                out.push_back(unit != 0 ? unit : char16_t(hookReplacement));
            } else if (point < 0x10000) {
                out.push_back(char16_t(point));
            } else {
                out.push_back(char16_t(0xd800 + ((point - 0x10000) >> 10)));
                out.push_back(char16_t(0xdc00 + ((point - 0x10000) & 0x3ff)));
            }
        });
        return out;
    }

    const std::vector<char16_t> *m_standIns;
    std::size_t m_nextStandIn = 0;
    int m_depth = 0;
    int m_member = -1;
};

// ---- Writing ----

// The UTF-8 of UTF-16 text with each lone surrogate as U+FFFD, and for each U+FFFD written the
// surrogate it stands for (or 0) appended to `standIns`. Without `standIns` a lone surrogate
// becomes "?", as the session's digest sees it.
std::string hookUtf8(std::u16string_view text, std::vector<char16_t> *standIns)
{
    std::string out;
    hookEachPoint(text, [&](char32_t point, bool lone) {
        if (!standIns) {
            hookAppendUtf8(out, lone ? U'?' : point);
            return;
        }
        if (lone || point == hookReplacement) {
            standIns->push_back(lone ? char16_t(point) : 0);
            point = hookReplacement;
        }
        hookAppendUtf8(out, point);
    });
    return out;
}

std::string hookDigest(std::u16string_view session)
{
    const std::string bytes = hookUtf8(session, nullptr);
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    SHA256_CTX context;
    ::SHA256_Init(&context);
    ::SHA256_Update(&context, bytes.data(), bytes.size());
    ::SHA256_Final(digest.data(), &context);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : digest) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0xf]);
    }
    return hex;
}

std::u16string hookWidened(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// ---- Grapheme clusters ----

// The character break iterator of ICU, loaded only for the rare tool name that may need cutting,
// so that the hook maps no more than the C++ library otherwise.
struct HookBreaks
{
    decltype(&ubrk_open) open = nullptr;
    decltype(&ubrk_next) next = nullptr;
    decltype(&ubrk_close) close = nullptr;
};

#define HOOK_STRINGIFIED_INNER(name) #name
#define HOOK_STRINGIFIED(name) HOOK_STRINGIFIED_INNER(name)

const HookBreaks &hookBreaks()
{
    static const HookBreaks loaded = [] {
        HookBreaks breaks;
        void *library = ::dlopen("libicuuc.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            return breaks;
        }
        breaks.open = reinterpret_cast<decltype(&ubrk_open)>(::dlsym(library, HOOK_STRINGIFIED(ubrk_open)));
        breaks.next = reinterpret_cast<decltype(&ubrk_next)>(::dlsym(library, HOOK_STRINGIFIED(ubrk_next)));
        breaks.close
            = reinterpret_cast<decltype(&ubrk_close)>(::dlsym(library, HOOK_STRINGIFIED(ubrk_close)));
        return breaks;
    }();
    return loaded;
}

// ---- Files ----

// Creates `folder` and its missing parents with `mode`; the path is made absolute and its "."
// and ".." resolved by name first, as the program's other writers do.
bool hookMakeFolders(const char *folder, mode_t mode)
{
    std::string absolute;
    if (folder[0] != '/') {
        std::vector<char> working(4096);
        while (!::getcwd(working.data(), working.size())) {
            if (errno != ERANGE) {
                return false;
            }
            working.resize(working.size() * 2);
        }
        absolute = working.data();
    }
    absolute += '/';
    absolute += folder;

    std::vector<std::string_view> parts;
    std::string_view rest(absolute);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string path;
    for (const std::string_view part : parts) {
        path += '/';
        path += part;
        struct stat info;
        if (::stat(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                return false;
            }
            continue;
        }
        if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// The records folder, opened, when it is a folder of this user's that no one else may write
// into and not a link: records and their temporary files are then made and renamed only there.
int hookOpenFolder(const char *folder)
{
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

constexpr std::string_view hookTemporaryLetters
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t hookTemporarySuffix = 6;
constexpr std::string_view hookRecordExtension = ".json";

// Whether `name` is that of a record's temporary file: ".", the record's name, "." and six
// letters or digits.
bool hookIsTemporary(std::string_view name)
{
    constexpr std::size_t length = 1 + 64 + hookRecordExtension.size() + 1 + hookTemporarySuffix;
    if (name.size() != length || name.front() != '.'
        || name.substr(65, hookRecordExtension.size()) != hookRecordExtension
        || name[65 + hookRecordExtension.size()] != '.') {
        return false;
    }
    const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    const std::string_view digest = name.substr(1, 64);
    const std::string_view suffix = name.substr(length - hookTemporarySuffix);
    return std::all_of(digest.begin(), digest.end(), isHex)
        && suffix.find_first_not_of(hookTemporaryLetters) == std::string_view::npos;
}

// Removes the temporary files a hook left behind when it was stopped between making one and
// renaming it: this user's, older than a minute, so that none still being written goes.
void hookRemoveLeftovers(int folder)
{
    const int listed = ::dup(folder);
    DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0) {
            ::close(listed);
        }
        return;
    }
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent *entry = ::readdir(entries)) {
        struct stat info;
        if (hookIsTemporary(entry->d_name)
            && ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
            && info.st_uid == ::geteuid() && now.tv_sec - info.st_mtim.tv_sec > 60) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

bool hookWriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// A temporary file of its own beside the record, created 0600 before a byte is in it; its name
// in `temporary`.
int hookCreateTemporary(int folder, const std::string &name, std::string &temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<unsigned char, hookTemporarySuffix> random {};
        if (::getrandom(random.data(), random.size(), 0) != ssize_t(random.size())) {
            return -1;
        }
        temporary = '.' + name + '.';
        for (const unsigned char byte : random) {
            temporary.push_back(hookTemporaryLetters[byte % hookTemporaryLetters.size()]);
        }
        const int fd
            = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Writes the file aside and renames it over the old one, so a reader sees either the old record
// or the new one.
bool hookReplaceFile(int folder, const std::string &name, std::string_view bytes)
{
    std::string temporary;
    const int fd = hookCreateTemporary(folder, name, temporary);
    if (fd < 0) {
        return false;
    }
    const bool written = ::fchmod(fd, 0600) == 0 && hookWriteAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) {
        return true;
    }
    ::unlinkat(folder, temporary.c_str(), 0);
    return false;
}

} // namespace

namespace ClaudeHookRecord {

std::optional<Record> fromEvent(std::string_view json)
{
    const std::optional<HookStandIns> standIns = hookStandIns(json);
    const std::string_view text = standIns ? std::string_view(standIns->text) : json;
    HookEventReader reader(standIns ? &standIns->units : nullptr);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) {
        return std::nullopt;
    }
    const auto &[session, event, tool] = reader.found;
    if (!session || session->empty() || !event) {
        return std::nullopt;
    }
    const auto state = std::find_if(states.begin(), states.end(), [&name = *event](const auto &entry) {
        return hookWidened(entry.first) == name;
    });
    if (state == states.end()) {
        return std::nullopt;
    }
    return Record { hookDigest(*session), state->second, tool ? cut(*tool, toolLength) : std::u16string() };
}

std::u16string cut(const std::u16string &text, std::size_t count)
{
    // A character holds at least one code point: a text of no more code points needs no cutting.
    std::size_t points = 0;
    hookEachPoint(text, [&points](char32_t, bool) { ++points; });
    if (points <= count) {
        return text;
    }
    const HookBreaks &breaks = hookBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *iterator = breaks.open && breaks.next && breaks.close
        ? breaks.open(UBRK_CHARACTER, "", reinterpret_cast<const UChar *>(text.data()), int32_t(text.size()),
                      &status)
        : nullptr;
    if (!iterator || U_FAILURE(status)) {
        // Without ICU, whole code points: never half of a surrogate pair.
        std::size_t end = 0;
        for (std::size_t seen = 0; seen < count && end < text.size(); ++seen) {
            end += hookIsHighSurrogate(text[end]) && end + 1 < text.size()
                    && hookIsLowSurrogate(text[end + 1])
                ? 2
                : 1;
        }
        return text.substr(0, end);
    }
    std::int32_t end = 0;
    for (std::size_t seen = 0; seen < count; ++seen) {
        const std::int32_t next = breaks.next(iterator);
        if (next == UBRK_DONE) {
            end = std::int32_t(text.size());
            break;
        }
        end = next;
    }
    breaks.close(iterator);
    return text.substr(0, std::size_t(end));
}

std::string encoded(std::u16string_view session, std::u16string_view state, std::u16string_view tool,
                    std::int64_t unixMilliseconds)
{
    // The members in this order, which is also the library's sorted one; a lone surrogate goes
    // in as U+FFFD.
    std::vector<char16_t> standIns;
    nlohmann::json record;
    record["session"] = hookUtf8(session, &standIns);
    record["state"] = hookUtf8(state, &standIns);
    const double time = static_cast<double>(unixMilliseconds) / 1000.0 - double(epochSeconds);
    // A whole number of seconds is written as an integer, as the program's own JSON writer does.
    constexpr double exactWhole = 9'007'199'254'740'992.0;
    if (std::trunc(time) == time && std::abs(time) <= exactWhole) {
        record["time"] = static_cast<std::int64_t>(time);
    } else {
        record["time"] = time;
    }
    record["tool"] = hookUtf8(tool, &standIns);
    std::string out = record.dump();
    if (std::all_of(standIns.begin(), standIns.end(), [](char16_t unit) { return unit == 0; })) {
        return out;
    }
    // Every U+FFFD is met in the order of standIns: the time holds none, nor does the JSON
    // around the strings. A lone surrogate is written as its own escape.
    static constexpr char digits[] = "0123456789abcdef";
    std::string patched;
    std::size_t from = 0;
    for (const char16_t unit : standIns) {
        const std::size_t at = out.find(hookReplacementUtf8, from);
        patched.append(out, from, at - from);
        if (unit == 0) {
            patched += hookReplacementUtf8;
        } else {
            patched += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                patched.push_back(digits[(unit >> shift) & 0xf]);
            }
        }
        from = at + hookReplacementUtf8.size();
    }
    patched.append(out, from);
    return patched;
}

std::string fileName(const Record &record)
{
    return record.session + ".json";
}

bool writeEvent(int input, const char *folder, const std::function<std::int64_t()> &unixMilliseconds)
{
    std::string event;
    std::array<char, readSize> chunk;
    for (;;) {
        const ssize_t got = ::read(input, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        event.append(chunk.data(), std::size_t(got));
        if (event.size() > largestEvent) {
            return false;
        }
    }
    const std::optional<Record> record = fromEvent(event);
    if (!record) {
        return false;
    }
    // The event's time is when it arrived whole, however long Claude Code took to send it.
    const std::int64_t stamped = unixMilliseconds();
    if (!hookMakeFolders(folder, 0700)) {
        return false;
    }
    const int directory = hookOpenFolder(folder);
    if (directory < 0) {
        return false;
    }
    hookRemoveLeftovers(directory);
    const bool written = hookReplaceFile(
        directory, fileName(*record),
        encoded(hookWidened(record->session), hookWidened(record->state), record->tool, stamped));
    ::close(directory);
    return written;
}

} // namespace ClaudeHookRecord
