#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// What a Space may carry. A Space file comes from someone else, so nothing in it is trusted:
// these rules clean it, and the export applies the same ones, so that what leaves this computer
// is what another would accept.
namespace SpaceImport {

// The largest Space file that is read.
inline constexpr qint64 maximumFileBytes = 25'165'824;
inline constexpr qsizetype maximumPictures = 8;
// One picture after its Base64 is decoded.
inline constexpr qint64 maximumPictureBytes = 8'388'608;
inline constexpr qsizetype maximumOptions = 40;
// Text fields and option values, in characters (grapheme clusters).
inline constexpr qsizetype maximumTextLength = 2000;
// The longer side of a carried picture, in pixels.
inline constexpr int pictureSide = 1024;
// The longest desktop-entry id a Space may name.
inline constexpr qsizetype maximumIdentifierLength = 255;

// Option keys a Space never carries: they name files, addresses or commands. A Space carries no
// file but its own pictures, which only its appearance and app icons name.
const QSet<QString> &droppedKeys();

// The option key, its NUL characters removed, when it names a credential: in any case, it holds
// "token", "secret", "password", "passwd" or "apikey", or "key" as a word of its own ("api_key",
// "privateKey", "private-key"); none for any other key. A Space holding one is refused whole.
std::optional<QString> credentialKey(const QString &key);

// A parameter of an address, its name and value decoded.
struct AddressParameter
{
    QString name;
    QString value;
    // How plainly the parameters it stands among are a sign-in's answer (an OAuth redirect's).
    enum class Answer
    {
        // Anywhere else: a shop's "?code=DE".
        no,
        // Among parameters that hold "state", in a fragment of parameters alone ("#code=…"), or
        // after a path that names a sign-in as a whole segment ("/login?…", "/oauth2?…"): a
        // sign-in's answer when its values look issued by one.
        maybe,
        // After a callback's or a redirect's path ("/oauth2/callback?…", "/signin-oidc?…",
        // "#/auth/redirect?…").
        plainly,
    };
    Answer answer = Answer::no;
};

// Whether a parameter of an address is one to take out.
using ParameterName = std::function<bool(const AddressParameter &parameter)>;

// The text with the parameters that `named` holds for taken out of every address in it: those of
// the query and the fragment of any run of characters without spaces, and in the path of an
// address with a scheme ("scheme://") the parameters after a ";" and the segments that are
// themselves "name=value". A value taken out of a path runs on to the next ";", as a key in
// Base64 holds "/" (an Azure connection string's "AccountKey=…" written into a path). Addresses
// written one after another without a space ("https://a/?x=1,https://b/?y=2") are told apart at
// each scheme. The rest of the text is unchanged.
QString withoutAddressParameters(const QString &text, const ParameterName &named);

// Where the address that starts the text ends, as a reader of prose tells: a ")" that closes no
// "(" of the address, and the punctuation that ends a sentence, are the prose's own.
qsizetype addressEndInProse(QStringView text);

// The text without NUL characters, cut to its first maximumTextLength characters.
QString cleanText(const QString &text);

// A widget's options as a Space may carry them: sorted by key, at most maximumOptions kept,
// without dropped or credential keys, without what the rule for outside widgets removes, and
// without any value one line of which begins with "/", "~" or "file:" (in any case) or that
// holds "../"; keys and values cleaned, and the query and fragment parameters of addresses in
// values that a credential key names ("?api_key=…") taken out. Never fails.
QMap<QString, QString> sanitise(const QMap<QString, QString> &options);

// A desktop-entry id that may be looked up: ASCII letters, digits, ".", "_" and "-", not
// starting with "." or "-", at most maximumIdentifierLength long.
bool isAppIdentifier(const QString &identifier);

} // namespace SpaceImport
