/*
 * Recognises meeting controls and readings by their label texts. Actions come from a table of
 * known labels; the participant count and the duration must first match a whole pattern, and only
 * then is the value cut out of the label. Action names go to text through one switch, and back by
 * searching the list of all actions, so a new action needs a place in both.
 */
#include "model/windows/ZoomToolbar.h"

#include <QRegularExpression>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Labels must be lower case without outer spaces, because action() compares them with a trimmed,
// lower-cased key.
struct LabelTable
{
    ZoomAction action;
    std::array<QLatin1StringView, 6> labels;
};

// Looked up in this order; unused places stay empty.
const std::array<LabelTable, 4> labelTables { {
    { ZoomAction::microphone,
      { "mute"_L1, "unmute"_L1, "mute my audio"_L1, "unmute my audio"_L1, "mute audio"_L1, "unmute audio"_L1 } },
    { ZoomAction::video, { "start video"_L1, "stop video"_L1, "start my video"_L1, "stop my video"_L1, {}, {} } },
    { ZoomAction::share,
      { "share screen"_L1, "share"_L1, "new share"_L1, "stop share"_L1, "stop sharing"_L1, {} } },
    { ZoomAction::leave, { "leave"_L1, "leave meeting"_L1, {}, {}, {}, {} } },
} };

const QRegularExpression &participantsPattern()
{
    // Any space counts between the word and the count, a no-break space as much as a plain one.
    static const QRegularExpression pattern(u"^Participants\\s*\\([0-9]{1,6}\\)$"_s,
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Only the number of digits is checked, not the range of minutes or seconds.
const QRegularExpression &durationPattern()
{
    static const QRegularExpression pattern(u"^(Meeting duration|Elapsed time): [0-9]{1,3}:[0-9]{2}(:[0-9]{2})?$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// White space and line breaks at both ends, as a label's padding has them.
QString trimmedEnds(const QString &text)
{
    // In a label of nothing but white space, start reaches end and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).isSpace()) {
        ++start;
    }
    while (end > start && text.at(end - 1).isSpace()) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

QList<ZoomAction> ZoomToolbar::all()
{
    return { ZoomAction::microphone, ZoomAction::video, ZoomAction::share, ZoomAction::leave };
}

QString ZoomToolbar::toString(ZoomAction action)
{
    switch (action) {
    case ZoomAction::microphone:
        return u"microphone"_s;
    case ZoomAction::video:
        return u"video"_s;
    case ZoomAction::share:
        return u"share"_s;
    case ZoomAction::leave:
        return u"leave"_s;
    }
    return {};
}

std::optional<ZoomAction> ZoomToolbar::fromString(const QString &text)
{
    // Searching through toString() keeps both directions in step. The match is exact, so "Video"
    // gives nothing.
    for (const ZoomAction action : all()) {
        if (toString(action) == text) {
            return action;
        }
    }
    return std::nullopt;
}

std::optional<ZoomAction> ZoomLabels::action(const QString &label)
{
    // Lower-cased the same way whatever the user's locale.
    const QString key = trimmedEnds(label).toLower();
    for (const LabelTable &table : labelTables) {
        for (const QLatin1StringView entry : table.labels) {
            // Without the empty test, a blank label would equal the first unused place and count
            // as video.
            if (!entry.isEmpty() && key == entry) {
                return table.action;
            }
        }
    }
    return std::nullopt;
}

std::optional<int> ZoomLabels::participants(const QString &label)
{
    // The label is not trimmed here, unlike in action(), so a leading space makes it fail.
    if (!participantsPattern().match(label).hasMatch()) {
        return std::nullopt;
    }
    QString digits;
    // The pattern allows digits only between the brackets, so collecting all of them gives the
    // count: "Participants (12)" gives 12.
    for (const QChar c : label) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    bool ok = false;
    const int count = digits.toInt(&ok);
    return ok ? std::optional(count) : std::nullopt;
}

std::optional<QString> ZoomLabels::duration(const QString &label)
{
    if (!durationPattern().match(label).hasMatch()) {
        return std::nullopt;
    }
    // The colons inside the time have no space after them, so the last ": " ends the heading:
    // "Elapsed time: 1:02:03" gives "1:02:03".
    return label.mid(label.lastIndexOf(u": "_s) + 2);
}
