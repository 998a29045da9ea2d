/*
 * Keeps a fixed table of emoji and typographic symbols in memory and tests a single symbol against
 * a typed word. The two functions share no state beyond the entry passed between them: one hands
 * out the whole list, the other judges one entry and never reads the list, so walking the table,
 * stopping early and ordering the hits are left to the caller. The comparisons are plain and
 * case-sensitive, which ties the spelling of the table to the form of the query: both have to be
 * lower case for a hit.
 */
#include "model/commandbar/SymbolTable.h"

using namespace Qt::StringLiterals;

namespace SymbolTable {

// Returns a reference to one shared list, so a call costs no copy after the first. C++ runs the
// initialisation of a function-local static once, even when several threads make the first call
// together, so no lock is needed here.
const QList<Entry> &entries()
{
    // A new row needs its name and keywords in lower case, since a capital letter here could not
    // be met by a lower-cased query. Words may recur across rows: "arrow" stands in six of them,
    // and each of the six answers it. The symbol's QString holds UTF-16, so its size is not a
    // count of visible characters: U+1F600 takes two units as a surrogate pair, U+2192 takes one,
    // and the wastebasket takes three, a pair plus U+FE0F. Cutting such a string by index could
    // split the symbol.
    static const QList<Entry> table {
        { u"\U0001F600"_s, u"grinning face"_s, { u"grin"_s, u"smile"_s, u"happy"_s } },
        { u"\U0001F602"_s, u"face with tears of joy"_s, { u"laugh"_s, u"cry"_s, u"joy"_s, u"lol"_s } },
        { u"\U0001F642"_s, u"slightly smiling face"_s, { u"smile"_s, u"slight"_s } },
        { u"\U0001F609"_s, u"winking face"_s, { u"wink"_s } },
        { u"\U0001F60D"_s, u"smiling face with heart-eyes"_s, { u"love"_s, u"heart"_s, u"eyes"_s } },
        { u"\U0001F914"_s, u"thinking face"_s, { u"think"_s, u"hmm"_s, u"consider"_s } },
        { u"\U0001F605"_s, u"grinning face with sweat"_s, { u"sweat"_s, u"nervous"_s, u"phew"_s } },
        { u"\U0001F62D"_s, u"loudly crying face"_s, { u"cry"_s, u"sob"_s, u"sad"_s } },
        { u"\U0001F60A"_s, u"smiling face with smiling eyes"_s, { u"smile"_s, u"blush"_s } },
        { u"\U0001F643"_s, u"upside-down face"_s, { u"upside"_s, u"irony"_s, u"sarcasm"_s } },
        { u"\U0001F60E"_s, u"smiling face with sunglasses"_s, { u"cool"_s, u"sunglasses"_s } },
        { u"\U0001F972"_s, u"smiling face with tear"_s, { u"tear"_s, u"bittersweet"_s } },
        { u"\U0001F634"_s, u"sleeping face"_s, { u"sleep"_s, u"tired"_s, u"zzz"_s } },
        { u"\U0001F92F"_s, u"exploding head"_s, { u"mind"_s, u"blown"_s, u"explode"_s } },
        { u"\U0001F44D"_s, u"thumbs up"_s, { u"thumbs"_s, u"up"_s, u"yes"_s, u"ok"_s, u"approve"_s } },
        { u"\U0001F44E"_s, u"thumbs down"_s, { u"thumbs"_s, u"down"_s, u"no"_s, u"reject"_s } },
        { u"\U0001F44B"_s, u"waving hand"_s, { u"wave"_s, u"hello"_s, u"bye"_s } },
        { u"\U0001F64F"_s, u"folded hands"_s, { u"please"_s, u"thanks"_s, u"pray"_s } },
        { u"\U0001F44F"_s, u"clapping hands"_s, { u"clap"_s, u"applause"_s, u"bravo"_s } },
        { u"\U0001F91D"_s, u"handshake"_s, { u"handshake"_s, u"deal"_s, u"agree"_s } },
        { u"\U0001F4AA"_s, u"flexed biceps"_s, { u"strong"_s, u"muscle"_s, u"flex"_s } },
        { u"\U0001FAE1"_s, u"saluting face"_s, { u"salute"_s, u"yes"_s, u"sir"_s } },
        { u"\U00002764\U0000FE0F"_s, u"red heart"_s, { u"heart"_s, u"love"_s, u"red"_s } },
        { u"\U0001F525"_s, u"fire"_s, { u"fire"_s, u"hot"_s, u"lit"_s, u"flame"_s } },
        { u"\U00002728"_s, u"sparkles"_s, { u"sparkle"_s, u"shine"_s, u"magic"_s, u"new"_s } },
        { u"\U0001F389"_s, u"party popper"_s, { u"party"_s, u"celebrate"_s, u"tada"_s, u"launch"_s } },
        { u"\U0001F680"_s, u"rocket"_s, { u"rocket"_s, u"ship"_s, u"launch"_s, u"fast"_s } },
        { u"\U00002B50"_s, u"star"_s, { u"star"_s, u"favourite"_s, u"favorite"_s } },
        { u"\U000026A1"_s, u"high voltage"_s, { u"lightning"_s, u"bolt"_s, u"fast"_s, u"power"_s } },
        { u"\U0001F4A1"_s, u"light bulb"_s, { u"idea"_s, u"bulb"_s, u"light"_s, u"tip"_s } },
        { u"\U0001F41B"_s, u"bug"_s, { u"bug"_s, u"insect"_s, u"defect"_s } },
        { u"\U0001F512"_s, u"locked"_s, { u"lock"_s, u"locked"_s, u"secure"_s, u"private"_s } },
        { u"\U0001F511"_s, u"key"_s, { u"key"_s, u"password"_s, u"unlock"_s } },
        { u"\U0001F4CC"_s, u"pushpin"_s, { u"pin"_s, u"pushpin"_s, u"stick"_s } },
        { u"\U0001F4CE"_s, u"paperclip"_s, { u"clip"_s, u"paperclip"_s, u"attach"_s } },
        { u"\U0001F5D1\U0000FE0F"_s, u"wastebasket"_s, { u"trash"_s, u"bin"_s, u"delete"_s, u"waste"_s } },
        { u"\U0001F4DD"_s, u"memo"_s, { u"memo"_s, u"note"_s, u"write"_s, u"edit"_s } },
        { u"\U0001F4C5"_s, u"calendar"_s, { u"calendar"_s, u"date"_s, u"schedule"_s } },
        { u"\U000023F0"_s, u"alarm clock"_s, { u"alarm"_s, u"clock"_s, u"time"_s, u"remind"_s } },
        { u"\U00002615"_s, u"hot beverage"_s, { u"coffee"_s, u"tea"_s, u"break"_s } },
        { u"\U00002705"_s, u"check mark button"_s, { u"check"_s, u"done"_s, u"tick"_s, u"yes"_s } },
        { u"\U0000274C"_s, u"cross mark"_s, { u"cross"_s, u"no"_s, u"wrong"_s, u"fail"_s } },
        { u"\U000026A0\U0000FE0F"_s, u"warning"_s, { u"warning"_s, u"caution"_s, u"alert"_s } },
        { u"\U000027A1\U0000FE0F"_s, u"right arrow"_s, { u"arrow"_s, u"right"_s, u"next"_s } },
        { u"\U00002B05\U0000FE0F"_s, u"left arrow"_s, { u"arrow"_s, u"left"_s, u"back"_s } },
        { u"\U00002192"_s, u"rightwards arrow"_s, { u"arrow"_s, u"right"_s, u"to"_s } },
        { u"\U00002190"_s, u"leftwards arrow"_s, { u"arrow"_s, u"left"_s, u"from"_s } },
        { u"\U00002191"_s, u"upwards arrow"_s, { u"arrow"_s, u"up"_s } },
        { u"\U00002193"_s, u"downwards arrow"_s, { u"arrow"_s, u"down"_s } },
        { u"\U00002014"_s, u"em dash"_s, { u"dash"_s, u"em"_s, u"hyphen"_s, u"long"_s } },
        { u"\U00002013"_s, u"en dash"_s, { u"dash"_s, u"en"_s, u"range"_s } },
        { u"\U00002026"_s, u"horizontal ellipsis"_s, { u"ellipsis"_s, u"dots"_s, u"etc"_s } },
        { u"\U0000201C"_s, u"left double quotation mark"_s, { u"quote"_s, u"curly"_s, u"open"_s } },
        { u"\U0000201D"_s, u"right double quotation mark"_s, { u"quote"_s, u"curly"_s, u"close"_s } },
        { u"\U00002019"_s, u"right single quotation mark"_s, { u"apostrophe"_s, u"quote"_s, u"curly"_s } },
        { u"\U000000B7"_s, u"middle dot"_s, { u"dot"_s, u"middle"_s, u"separator"_s, u"interpunct"_s } },
        { u"\U00002022"_s, u"bullet"_s, { u"bullet"_s, u"dot"_s, u"list"_s } },
        { u"\U000000B0"_s, u"degree sign"_s, { u"degree"_s, u"temperature"_s } },
        { u"\U000000D7"_s, u"multiplication sign"_s, { u"times"_s, u"multiply"_s, u"cross"_s } },
        { u"\U000000F7"_s, u"division sign"_s, { u"divide"_s, u"division"_s } },
        { u"\U000000B1"_s, u"plus-minus sign"_s, { u"plus"_s, u"minus"_s, u"tolerance"_s } },
        { u"\U00002248"_s, u"almost equal to"_s, { u"approx"_s, u"approximately"_s, u"about"_s } },
        { u"\U00002260"_s, u"not equal to"_s, { u"not"_s, u"equal"_s, u"unequal"_s } },
        { u"\U00002264"_s, u"less-than or equal to"_s, { u"less"_s, u"equal"_s, u"lte"_s } },
        { u"\U00002265"_s, u"greater-than or equal to"_s, { u"greater"_s, u"equal"_s, u"gte"_s } },
        { u"\U0000221E"_s, u"infinity"_s, { u"infinity"_s, u"infinite"_s } },
        { u"\U000020AC"_s, u"euro sign"_s, { u"euro"_s, u"currency"_s, u"money"_s } },
        { u"\U000000A3"_s, u"pound sign"_s, { u"pound"_s, u"sterling"_s, u"currency"_s } },
        { u"\U000000A5"_s, u"yen sign"_s, { u"yen"_s, u"yuan"_s, u"currency"_s } },
        { u"\U000000A9"_s, u"copyright sign"_s, { u"copyright"_s } },
        { u"\U000000AE"_s, u"registered sign"_s, { u"registered"_s, u"trademark"_s } },
        { u"\U00002122"_s, u"trade mark sign"_s, { u"trademark"_s, u"tm"_s } },
        { u"\U00002318"_s, u"place of interest sign"_s, { u"command"_s, u"cmd"_s, u"apple"_s, u"key"_s } },
        { u"\U00002325"_s, u"option key"_s, { u"option"_s, u"alt"_s, u"key"_s } },
        { u"\U000021E7"_s, u"upwards white arrow"_s, { u"shift"_s, u"key"_s } },
        { u"\U00002303"_s, u"up arrowhead"_s, { u"control"_s, u"ctrl"_s, u"key"_s } },
        { u"\U000023CE"_s, u"return symbol"_s, { u"return"_s, u"enter"_s, u"key"_s } },
        { u"\U0000232B"_s, u"erase to the left"_s, { u"delete"_s, u"backspace"_s, u"key"_s } },
    };
    // The same object is returned each time, so a reference or pointer to an entry stays valid
    // from call to call, until static objects are destroyed at program exit.
    return table;
}

// The query is used exactly as given: "Fire" or "fire " with a trailing blank misses the fire
// entry, where "fire" finds it. An empty query would match every entry, because every string
// starts with the empty one; the caller's minimum length keeps that from happening. The result is
// a plain yes or no and does not tell whether a keyword or the name matched.
bool matches(const Entry &entry, const QString &query)
{
    // Keywords reach words the name lacks: "bolt" finds "high voltage" this way. For "laun" the
    // party popper's first three keywords fail and "launch" succeeds, while "aunch" would match no
    // keyword. A query with a blank inside cannot match here, as the keywords are single words,
    // and falls through to the name.
    for (const QString &keyword : entry.keywords) {
        if (keyword.startsWith(query)) {
            return true;
        }
    }
    // The name is searched as one string without regard to word boundaries, so "art" finds "red
    // heart" although none of its keywords starts that way. Several words match only as they stand
    // next to each other: "with tears" finds "face with tears of joy", "face tears" does not.
    return entry.name.contains(query);
}

} // namespace SymbolTable
