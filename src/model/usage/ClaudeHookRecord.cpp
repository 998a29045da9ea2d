#include "model/usage/ClaudeHookRecord.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unicode/ubrk.h>
#include <unicode/uvernum.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- SHA-256 (FIPS 180-4) ----

constexpr std::array<std::uint32_t, 64> hookShaRounds {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t hookShaRotate(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

void hookShaBlock(std::array<std::uint32_t, 8> &state, const unsigned char *block)
{
    std::array<std::uint32_t, 64> w {};
    for (int i = 0; i < 16; ++i) {
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16
            | std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    }
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0
            = hookShaRotate(w[i - 15], 7) ^ hookShaRotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = hookShaRotate(w[i - 2], 17) ^ hookShaRotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = state;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = hookShaRotate(v[4], 6) ^ hookShaRotate(v[4], 11) ^ hookShaRotate(v[4], 25);
        const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const std::uint32_t t1 = v[7] + s1 + choice + hookShaRounds[i] + w[i];
        const std::uint32_t s0 = hookShaRotate(v[0], 2) ^ hookShaRotate(v[0], 13) ^ hookShaRotate(v[0], 22);
        const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        std::move_backward(v.begin(), v.end() - 1, v.end());
        v[4] += t1;
        v[0] = t1 + s0 + majority;
    }
    for (int i = 0; i < 8; ++i) {
        state[i] += v[i];
    }
}

std::string hookShaHex(std::string_view bytes)
{
    std::array<std::uint32_t, 8> state { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
    std::string padded(bytes);
    const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
    padded.push_back(char(0x80));
    while (padded.size() % 64 != 56) {
        padded.push_back('\0');
    }
    for (int shift = 56; shift >= 0; shift -= 8) {
        padded.push_back(char((bits >> shift) & 0xff));
    }
    for (std::size_t at = 0; at < padded.size(); at += 64) {
        hookShaBlock(state, reinterpret_cast<const unsigned char *>(padded.data() + at));
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint32_t word : state) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            hex.push_back(digits[(word >> shift) & 0xf]);
        }
    }
    return hex;
}

// ---- Unicode ----

bool hookIsHighSurrogate(char16_t unit)
{
    return unit >= 0xd800 && unit < 0xdc00;
}

bool hookIsLowSurrogate(char16_t unit)
{
    return unit >= 0xdc00 && unit < 0xe000;
}

void hookAppendUtf16(std::u16string &out, char32_t point)
{
    if (point < 0x10000) {
        out.push_back(char16_t(point));
    } else {
        point -= 0x10000;
        out.push_back(char16_t(0xd800 + (point >> 10)));
        out.push_back(char16_t(0xdc00 + (point & 0x3ff)));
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
            each(char32_t(unit), hookIsHighSurrogate(unit) || hookIsLowSurrogate(unit));
        }
    }
}

// UTF-8 as the reader's hash sees it: an unpaired surrogate becomes "?".
std::string hookUtf8(std::u16string_view text)
{
    std::string out;
    hookEachPoint(text, [&out](char32_t point, bool lone) { hookAppendUtf8(out, lone ? U'?' : point); });
    return out;
}

// ---- JSON reading ----

// Validates JSON text as the reader's JSON parser does (at most 1,024 nested containers, UTF-8
// checked, numbers that fit a double) and keeps the string values of the wanted members of the
// outermost object.
class HookEventParser
{
public:
    static constexpr int deepest = 1'024;

    explicit HookEventParser(std::string_view text)
        : m_text(text)
    {
    }

    // The string value of each top-level member in `names` (the last of equal names counts), or
    // none for one that is missing or no string; nothing when the text is no JSON object.
    template<std::size_t N>
    std::optional<std::array<std::optional<std::u16string>, N>>
    members(const std::array<std::u16string_view, N> &names)
    {
        std::array<std::optional<std::u16string>, N> found;
        static constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";
        if (m_text.starts_with(byteOrderMark)) {
            m_at = byteOrderMark.size();
        }
        skipSpace();
        if (peek() != '{') {
            return std::nullopt;
        }
        const auto member = [&](const std::u16string &name) {
            const auto wanted = std::find(names.begin(), names.end(), name);
            if (wanted == names.end()) {
                return value(1);
            }
            auto &slot = found[std::size_t(wanted - names.begin())];
            if (peek() == '"') {
                std::u16string text;
                if (!string(&text)) {
                    return false;
                }
                slot = std::move(text);
                return true;
            }
            slot.reset();
            return value(1);
        };
        if (!object(1, member)) {
            return std::nullopt;
        }
        skipSpace();
        if (m_at != m_text.size()) {
            return std::nullopt;
        }
        return found;
    }

private:
    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

    void skipSpace()
    {
        while (m_at < m_text.size()
               && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n'
                   || m_text[m_at] == '\r')) {
            ++m_at;
        }
    }

    bool take(char c)
    {
        skipSpace();
        if (peek() != c) {
            return false;
        }
        ++m_at;
        return true;
    }

    // `{` members `}`, each member's value read by `member(name)` after its colon.
    template<typename Member>
    bool object(int depth, Member member)
    {
        if (depth > deepest || !take('{')) {
            return false;
        }
        skipSpace();
        if (peek() == '}') {
            ++m_at;
            return true;
        }
        for (;;) {
            skipSpace();
            std::u16string name;
            if (peek() != '"' || !string(&name) || !take(':')) {
                return false;
            }
            skipSpace();
            if (!member(name)) {
                return false;
            }
            skipSpace();
            if (peek() == '}') {
                ++m_at;
                return true;
            }
            if (!take(',')) {
                return false;
            }
        }
    }

    bool array(int depth)
    {
        if (depth > deepest || !take('[')) {
            return false;
        }
        skipSpace();
        if (peek() == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            skipSpace();
            if (!value(depth)) {
                return false;
            }
            skipSpace();
            if (peek() == ']') {
                ++m_at;
                return true;
            }
            if (!take(',')) {
                return false;
            }
        }
    }

    // Any value inside a container at `depth`.
    bool value(int depth)
    {
        switch (peek()) {
        case '{':
            return object(depth + 1, [this, depth](const std::u16string &) { return value(depth + 1); });
        case '[':
            return array(depth + 1);
        case '"':
            return string(nullptr);
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    bool literal(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word) {
            return false;
        }
        m_at += word.size();
        return true;
    }

    bool isDigit() const { return peek() >= '0' && peek() <= '9'; }

    // The reader takes a number as far as its form goes ("1." and ".5" too) and refuses one that
    // does not fit a double.
    bool number()
    {
        const std::size_t start = m_at;
        if (peek() == '-') {
            ++m_at;
        }
        if (peek() == '0') {
            ++m_at;
        } else {
            while (isDigit()) {
                ++m_at;
            }
        }
        if (peek() == '.') {
            ++m_at;
            while (isDigit()) {
                ++m_at;
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '-' || peek() == '+') {
                ++m_at;
            }
            while (isDigit()) {
                ++m_at;
            }
        }
        const char *first = m_text.data() + start;
        const char *last = m_text.data() + m_at;
        double parsed = 0;
        const std::from_chars_result result = std::from_chars(first, last, parsed);
        return first != last && result.ec == std::errc() && result.ptr == last && std::isfinite(parsed);
    }

    // One UTF-8 sequence of the text, shortest form, no surrogate, at most U+10FFFF.
    bool utf8Point(char32_t *point)
    {
        const auto lead = static_cast<unsigned char>(m_text[m_at]);
        int more = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            *point = lead;
            ++m_at;
            return true;
        }
        if (lead >= 0xc2 && lead < 0xe0) {
            more = 1;
            smallest = 0x80;
            *point = lead & 0x1f;
        } else if (lead >= 0xe0 && lead < 0xf0) {
            more = 2;
            smallest = 0x800;
            *point = lead & 0x0f;
        } else if (lead >= 0xf0 && lead < 0xf5) {
            more = 3;
            smallest = 0x10000;
            *point = lead & 0x07;
        } else {
            return false;
        }
        if (m_text.size() - m_at <= std::size_t(more)) {
            return false;
        }
        for (int i = 1; i <= more; ++i) {
            const auto next = static_cast<unsigned char>(m_text[m_at + i]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            *point = (*point << 6) | (next & 0x3f);
        }
        if (*point < smallest || *point > 0x10ffff || (*point >= 0xd800 && *point < 0xe000)) {
            return false;
        }
        m_at += std::size_t(more) + 1;
        return true;
    }

    bool hexUnit(char16_t *unit)
    {
        if (m_text.size() - m_at < 4) {
            return false;
        }
        unsigned value = 0;
        const char *first = m_text.data() + m_at;
        const std::from_chars_result result = std::from_chars(first, first + 4, value, 16);
        // from_chars would take a sign; the escape has four hexadecimal digits and nothing else.
        if (result.ec != std::errc() || result.ptr != first + 4 || *first == '-' || *first == '+') {
            return false;
        }
        *unit = char16_t(value);
        m_at += 4;
        return true;
    }

    // A string from its opening quote; its UTF-16 into `out` when given.
    bool string(std::u16string *out)
    {
        ++m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c != '\\') {
                char32_t point = 0;
                if (!utf8Point(&point)) {
                    return false;
                }
                if (out) {
                    hookAppendUtf16(*out, point);
                }
                continue;
            }
            ++m_at;
            char16_t unit = 0;
            switch (peek()) {
            case '"':
            case '\\':
            case '/':
                unit = char16_t(peek());
                break;
            case 'b':
                unit = u'\b';
                break;
            case 'f':
                unit = u'\f';
                break;
            case 'n':
                unit = u'\n';
                break;
            case 'r':
                unit = u'\r';
                break;
            case 't':
                unit = u'\t';
                break;
            case 'u':
                ++m_at;
                if (!hexUnit(&unit)) {
                    return false;
                }
                if (out) {
                    out->push_back(unit);
                }
                continue;
            default:
                // The reader takes any other escaped byte as the character of that value.
                if (m_at >= m_text.size()) {
                    return false;
                }
                unit = static_cast<unsigned char>(peek());
                break;
            }
            ++m_at;
            if (out) {
                out->push_back(unit);
            }
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// ---- JSON writing ----

void hookWriteString(std::string &out, std::u16string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    const auto escapedUnit = [&out](char32_t unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) {
            out.push_back(digits[(unit >> shift) & 0xf]);
        }
    };
    out.push_back('"');
    hookEachPoint(text, [&](char32_t point, bool lone) {
        switch (point) {
        case U'"':
            out += "\\\"";
            return;
        case U'\\':
            out += "\\\\";
            return;
        case U'\b':
            out += "\\b";
            return;
        case U'\f':
            out += "\\f";
            return;
        case U'\n':
            out += "\\n";
            return;
        case U'\r':
            out += "\\r";
            return;
        case U'\t':
            out += "\\t";
            return;
        default:
            break;
        }
        if (point < 0x20 || lone) {
            escapedUnit(point);
        } else {
            hookAppendUtf8(out, point);
        }
    });
    out.push_back('"');
}

// A whole number that a double holds exactly (up to 2^53) as an integer; any other double as
// short as it reads back exactly, in whichever of the plain and the exponent form is shorter
// (the plain one on a tie), the exponent with a sign and at least two digits.
void hookWriteNumber(std::string &out, double value)
{
    constexpr double exactWhole = 9'007'199'254'740'992.0;
    if (std::trunc(value) == value && std::abs(value) <= exactWhole) {
        out += std::to_string(static_cast<std::int64_t>(value));
        return;
    }
    std::array<char, 64> buffer {};
    const std::to_chars_result result
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view scientific(buffer.data(), std::size_t(result.ptr - buffer.data()));
    const bool negative = scientific.front() == '-';
    const std::size_t mark = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(negative ? 1 : 0, mark - (negative ? 1 : 0))) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    int exponent = 0;
    const std::string_view exponentText = scientific.substr(mark + 1);
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);
    const int count = int(digits.size());

    const std::string exponentDigits = std::to_string(std::abs(exponent));
    const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + std::max(2, int(exponentDigits.size()));
    const int plainLength
        = exponent >= count - 1 ? exponent + 1 : (exponent >= 0 ? count + 1 : 1 - exponent + count);
    if (negative) {
        out.push_back('-');
    }
    if (scientificLength < plainLength) {
        out.push_back(digits.front());
        if (count > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.push_back(exponent < 0 ? '-' : '+');
        if (exponentDigits.size() < 2) {
            out.push_back('0');
        }
        out += exponentDigits;
    } else if (exponent >= count - 1) {
        out += digits;
        out.append(std::size_t(exponent - count + 1), '0');
    } else if (exponent >= 0) {
        out.append(digits, 0, std::size_t(exponent) + 1);
        out.push_back('.');
        out.append(digits, std::size_t(exponent) + 1);
    } else {
        out += "0.";
        out.append(std::size_t(-exponent - 1), '0');
        out += digits;
    }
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

// Writes the file aside under a hidden name, created 0600 before a byte is in it, and renames
// it over the old one, so a reader sees either the old record or the new one.
bool hookReplaceFile(const std::string &folder, const std::string &name, std::string_view bytes)
{
    std::string temporary = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::fchmod(fd, 0600) == 0 && hookWriteAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), (folder + '/' + name).c_str()) == 0) {
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

} // namespace

namespace ClaudeHookRecord {

std::optional<Record> fromEvent(std::string_view json)
{
    static constexpr std::array<std::u16string_view, 3> names { u"session_id", u"hook_event_name",
                                                                u"tool_name" };
    const auto found = HookEventParser(json).members(names);
    if (!found) {
        return std::nullopt;
    }
    const auto &[session, event, tool] = *found;
    if (!session || session->empty() || !event) {
        return std::nullopt;
    }
    const auto state = std::find_if(states.begin(), states.end(), [&event](const auto &entry) {
        return hookWidened(entry.first) == *event;
    });
    if (state == states.end()) {
        return std::nullopt;
    }
    return Record { hookShaHex(hookUtf8(*session)), state->second,
                    tool ? cut(*tool, toolLength) : std::u16string() };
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
    std::string out = "{\"session\":";
    hookWriteString(out, session);
    out += ",\"state\":";
    hookWriteString(out, state);
    out += ",\"time\":";
    hookWriteNumber(out, static_cast<double>(unixMilliseconds) / 1000.0 - double(epochSeconds));
    out += ",\"tool\":";
    hookWriteString(out, tool);
    out.push_back('}');
    return out;
}

std::string fileName(const Record &record)
{
    return record.session + ".json";
}

bool writeEvent(int input, const char *folder, std::int64_t unixMilliseconds)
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
    if (!record || !hookMakeFolders(folder, 0700)) {
        return false;
    }
    return hookReplaceFile(
        folder, fileName(*record),
        encoded(hookWidened(record->session), hookWidened(record->state), record->tool, unixMilliseconds));
}

} // namespace ClaudeHookRecord
