/*
 * Recognises script texts and turns them back into the request they were built from. It does not
 * interpret the script language: it takes the time-out, the source and the action out of the
 * places where the builder puts them, builds the script again from these and accepts the text only
 * if both are the same. The earlier steps therefore only need to find a candidate, and the final
 * comparison decides. A change in the builder's wording has to be followed by the fixed fragments
 * here, or its scripts stop compiling.
 */
#include "services/media/ScriptRequest.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "services/media/MediaScripts.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int longestTimeout = 3600;

// The text of a script string literal, undoing MediaScripts::quoted; absent when it is not one.
std::optional<QString> unquote(const QString &literal)
{
    // The size test keeps a lone quotation mark from serving as both the opening and the closing
    // one.
    if (literal.size() < 2 || !literal.startsWith(u'"') || !literal.endsWith(u'"')) {
        return std::nullopt;
    }
    QString text;
    for (qsizetype at = 1; at < literal.size() - 1; ++at) {
        QChar c = literal.at(at);
        if (c == u'"') {
            return std::nullopt;
        }
        if (c == u'\\') {
            // A backslash right before the closing mark would escape it and leave the literal
            // open.
            if (++at >= literal.size() - 1) {
                return std::nullopt;
            }
            // The character after a backslash is taken as it stands, even if it is a quotation
            // mark or another backslash, so the test for a bare mark above does not see it.
            c = literal.at(at);
        }
        text += c;
    }
    return text;
}

std::optional<MediaSource> addressed(const QString &line)
{
    const QString prefix = u"tell application id "_s;
    if (!line.startsWith(prefix)) {
        return std::nullopt;
    }
    const std::optional<QString> identifier = unquote(line.mid(prefix.size()));
    if (!identifier || identifier->isEmpty()) {
        return std::nullopt;
    }
    for (const MediaSource source : allMediaSources()) {
        if (MediaSources::bundleIdentifier(source) == *identifier) {
            return source;
        }
    }
    return std::nullopt;
}

// A position as the scripts write it: a plain decimal number.
std::optional<double> positionOf(const QString &text)
{
    // Takes "12.0" but not "12", "-1.0" or "1e3"; a sign is excluded, so a target is never below
    // 0.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(u"[0-9]+\\.[0-9]+"_s));
    if (!decimal.match(text).hasMatch()) {
        return std::nullopt;
    }
    const std::optional<double> value = parseLocaleFreeNumber(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

// The empty entry stands for a script that only reads.
const std::optional<MediaAction> plainActions[]
    = { std::nullopt, MediaAction::toggle(), MediaAction::next(), MediaAction::previous() };

// The action a piece of script stands for: a plain one that `build` makes of exactly this text,
// or a seek whose target follows `seekPrefix` (and precedes `seekSuffix`).
template<typename Build>
std::optional<std::optional<MediaAction>> actionOf(const QString &piece, Build build,
                                                   const QString &seekPrefix, const QString &seekSuffix)
{
    // The result has two layers: the outer one is absent when the piece is not recognised, the
    // inner one when it is recognised but asks for no action. Returning the empty candidate fills
    // the outer layer.
    for (const std::optional<MediaAction> &candidate : plainActions) {
        if (build(candidate, 0) == piece) {
            return candidate;
        }
    }
    if (piece.startsWith(seekPrefix) && piece.endsWith(seekSuffix)) {
        const QString target
            = piece.mid(seekPrefix.size(), piece.size() - seekPrefix.size() - seekSuffix.size());
        if (const std::optional<double> position = positionOf(target)) {
            return std::optional(MediaAction::seek(*position));
        }
    }
    return std::nullopt;
}

// The page statement of a browser script's run line: what stands between the fixed parts
// every page script has.
std::optional<QString> pageStatementOf(const QString &line)
{
    const QString head
        = u"const v=document.querySelector('video');if(!v)throw Error('No video in this tab.');"_s;
    const QString tail = u"const r=v.getBoundingClientRect();"_s;
    const qsizetype start = line.indexOf(head);
    const qsizetype end = line.indexOf(tail);
    // The tail has to begin at or after the end of the head, or the length taken below would be
    // negative.
    if (start < 0 || end < start + head.size()) {
        return std::nullopt;
    }
    return line.mid(start + head.size(), end - start - head.size());
}

} // namespace

std::optional<ScriptRequest> ScriptRequest::compile(const QString &text)
{
    static const QRegularExpression wrapper(
        QRegularExpression::anchoredPattern(u"with timeout of ([0-9]{1,4}) seconds\n(.*)\nend timeout"_s),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = wrapper.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int seconds = match.captured(1).toInt();
    // The pattern lets four digits through, so 0 and 3601 to 9999 are turned away here.
    if (seconds < 1 || seconds > longestTimeout) {
        return std::nullopt;
    }
    const QString body = match.captured(2);
    // Splitting gives at least one element even for an empty body, so the first line can be taken
    // unchecked.
    const QStringList lines = body.split(u'\n');
    const std::optional<MediaSource> source = addressed(lines.constFirst());
    if (!source || *source == MediaSource::system) {
        return std::nullopt;
    }

    std::optional<std::optional<MediaAction>> action;
    if (MediaSources::isBrowser(*source)) {
        if (const std::optional<QString> statement
            = lines.size() == 4 ? pageStatementOf(lines.at(2)) : std::nullopt) {
            action = actionOf(*statement, MediaScripts::pageStatement, u"v.currentTime="_s, u";"_s);
        }
    } else if (lines.size() > 1 && lines.at(1).startsWith(u"  "_s)) {
        action = actionOf(lines.at(1).mid(2), MediaScripts::playerCommand, u"set player position to "_s,
                          QString());
    }
    if (!action) {
        return std::nullopt;
    }

    // The text is one of ours exactly when it is what the builder makes of the same request.
    try {
        // A seek's third argument is its target plus 1, as the text itself does not hold this
        // value: 90.0 goes with 91, and even 0.0 goes with a value above 0.
        const double room = *action && (*action)->kind == MediaAction::Kind::seek ? (*action)->target + 1 : 0;
        if (MediaScripts::source(*source, *action, room) != body) {
            return std::nullopt;
        }
    } catch (const DomainError &) {
        // A request the builder refuses cannot have produced the text, so it counts as not
        // compiling.
        return std::nullopt;
    }
    return ScriptRequest { *source, *action, std::chrono::seconds(seconds) };
}
