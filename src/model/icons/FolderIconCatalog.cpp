/*
 * Reads the folder icon library from its JSON catalogue, checks that it is consistent, and
 * searches it. Loading runs in a fixed order: find and read the file, decode it, then validate it.
 * Decoding settles only that members are present and of the right type, so a catalogue taken
 * straight from fromJson has not had its ids, paths, digests or covers checked. A search folds the
 * query once, splits it into words, and keeps the icons in which each word occurs in some field.
 */
#include "model/icons/FolderIconCatalog.h"

#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/common/JsonReader.h"
#include "model/common/ModelLog.h"
#include "model/common/UserLocale.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace {

// An absent member stays distinct from an empty text, which validate relies on to apply the
// rendering and digest rules only where those members exist.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const std::optional<QJsonValue> value = JsonReader::optional(object, key);
    if (!value) {
        return std::nullopt;
    }
    return JsonReader::string(*value, key);
}

QString requiredString(const QJsonObject &object, const QString &key)
{
    return JsonReader::string(JsonReader::required(object, key), key);
}

// The values are matched to the fields by position, so they must follow the order of declaration
// in FolderIconCategory. All six are strings, and a swapped pair would still compile.
FolderIconCategory categoryFrom(const QJsonObject &object)
{
    return FolderIconCategory {
        requiredString(object, QStringLiteral("id")),       requiredString(object, QStringLiteral("name")),
        requiredString(object, QStringLiteral("subtitle")), requiredString(object, QStringLiteral("symbol")),
        requiredString(object, QStringLiteral("color")),    requiredString(object, QStringLiteral("cover"))
    };
}

// The members from id to file are required, and decoding stops at the first one missing. The
// others may be absent. What the values hold is judged later, in validate.
FolderIconEntry entryFrom(const QJsonObject &object)
{
    FolderIconEntry entry;
    entry.id = requiredString(object, QStringLiteral("id"));
    entry.name = requiredString(object, QStringLiteral("name"));
    entry.category = requiredString(object, QStringLiteral("category"));
    entry.tags
        = JsonReader::strings(JsonReader::required(object, QStringLiteral("tags")), QStringLiteral("tags"));
    entry.collection = requiredString(object, QStringLiteral("collection"));
    entry.file = requiredString(object, QStringLiteral("file"));
    entry.topic = optionalString(object, QStringLiteral("topic"));
    entry.rendering = optionalString(object, QStringLiteral("rendering"));
    entry.creator = optionalString(object, QStringLiteral("creator"));
    entry.sourceKey = optionalString(object, QStringLiteral("sourceKey"));
    entry.digest = optionalString(object, QStringLiteral("digest"));
    return entry;
}

// Accepts a file directly inside one of the two artwork folders: "Icons/a.webp" passes,
// "Icons/x/a.webp" has three pieces and fails. Splitting drops empty pieces, so "/Icons/a.webp"
// also gives two, and the leading slash needs its own test. Two dots in a row are refused
// anywhere, even inside a name.
bool isArtworkPath(const QString &file)
{
    const QStringList pieces = file.split(u'/', Qt::SkipEmptyParts);
    return pieces.size() == 2
        && (pieces.first() == QLatin1String("Icons") || pieces.first() == QLatin1String("Posters"))
        && !file.contains(QLatin1String("..")) && !file.contains(u'\\') && !file.startsWith(u'/');
}

// Works for categories and icons alike, since both have a string id. An empty list counts as
// unique.
template<typename Record>
bool idsAreUnique(const QList<Record> &records)
{
    QSet<QString> seen;
    for (const Record &record : records) {
        if (seen.contains(record.id)) {
            return false;
        }
        seen.insert(record.id);
    }
    return true;
}

// Runs of white space and spaces at either end give no empty words. A blank query therefore gives
// no terms at all, and matching then lets every icon through its text test.
QStringList words(const QString &text)
{
    QStringList result;
    QString word;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!word.isEmpty()) {
                result.append(word);
                word.clear();
            }
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty()) {
        result.append(word);
    }
    return result;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isTurkic(const QLocale &locale)
{
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

// Whether the text, folded in the locale, contains the folded term.
bool holds(const QString &text, const QString &term, const QLocale &locale, bool turkic)
{
    // Plain ASCII text folds to its lower case, which a caseless comparison matches without
    // making a folded copy: the grid searches the whole library at every drawing. A Turkic
    // capital I folds to dotless ı, which no ASCII comparison knows.
    if (isAscii(text) && !(turkic && text.contains(u'I'))) {
        // The term must already be folded, as matching sees to; only the case of the text is still
        // open here. The text "Folder" holds the term "fold".
        return text.contains(term, Qt::CaseInsensitive);
    }
    // Both sides are folded by now, so an exact comparison is enough.
    return FolderIconCatalog::folded(text, locale).contains(term);
}

} // namespace

// Categories and icons are appended in the order of the file, and matching returns its icons in
// that same order.
FolderIconCatalog FolderIconCatalog::fromJson(const QByteArray &json)
{
    const QJsonObject root = JsonReader::parseObject(json);
    FolderIconCatalog catalog;
    catalog.version = JsonReader::integer(JsonReader::required(root, QStringLiteral("version")),
                                          QStringLiteral("version"));
    const QJsonArray categories = JsonReader::array(JsonReader::required(root, QStringLiteral("categories")),
                                                    QStringLiteral("categories"));
    for (const QJsonValue &value : categories) {
        catalog.categories.append(categoryFrom(JsonReader::object(value, QStringLiteral("categories"))));
    }
    const QJsonArray icons
        = JsonReader::array(JsonReader::required(root, QStringLiteral("icons")), QStringLiteral("icons"));
    for (const QJsonValue &value : icons) {
        catalog.icons.append(entryFrom(JsonReader::object(value, QStringLiteral("icons"))));
    }
    return catalog;
}

FolderIconCatalog FolderIconCatalog::load(const QString &folder)
{
    // An empty folder keeps the path empty; otherwise the lookup would go to "/catalog.json" at
    // the root of the file system.
    const QString path = folder.isEmpty() ? QString() : folder + QStringLiteral("/catalog.json");
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        throw DomainError(QStringLiteral("The folder icon library is missing from this build."));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw DomainError(QStringLiteral("The folder icon library couldn't be read from ")
                          + DisplayText::isolated(path) + u'.');
    }
    const QByteArray json = file.readAll();
    // readAll returns whatever it got and does not report a failure itself. Without this test, a
    // read that broke off would be taken for a damaged catalogue.
    if (file.error() != QFileDevice::NoError) {
        throw DomainError(QStringLiteral("The folder icon library couldn't be read from ")
                          + DisplayText::isolated(path) + u'.');
    }
    FolderIconCatalog catalog;
    try {
        // The decoding detail goes to the log, while the caller gets a sentence fit for the user.
        catalog = fromJson(json);
    } catch (const DecodingError &error) {
        qCWarning(lcModel) << "The folder icon library could not be decoded:" << error.message();
        throw DomainError(QStringLiteral("The folder icon library in ") + DisplayText::isolated(path)
                          + QStringLiteral(" is damaged. Install Halvorn again to repair it."));
    }
    // Runs outside the try block, so the sentence of a broken rule reaches the caller unchanged.
    catalog.validate();
    return catalog;
}

void FolderIconCatalog::validate() const
{
    // An empty category list is not refused here, but it fails below at the first icon, whose
    // category can't be found.
    if (version != currentVersion || icons.isEmpty() || !idsAreUnique(icons) || !idsAreUnique(categories)) {
        throw DomainError(QStringLiteral("The folder icon library is invalid."));
    }
    QSet<QString> categoryIds;
    for (const FolderIconCategory &category : categories) {
        categoryIds.insert(category.id);
    }
    for (const FolderIconEntry &icon : icons) {
        if (!categoryIds.contains(icon.category) || icon.name.isEmpty()) {
            throw DomainError(QStringLiteral("Invalid folder icon: ") + icon.id);
        }
        if (!isArtworkPath(icon.file)) {
            throw DomainError(QStringLiteral("Invalid artwork path: ") + icon.file);
        }
        // An absent rendering is accepted; a present one must be exactly the known value.
        if (icon.rendering && *icon.rendering != folderRendering) {
            throw DomainError(QStringLiteral("Unknown artwork rendering: ") + icon.id);
        }
        // These two rules bind only icons whose artwork is fetched; an icon without a digest may
        // have another file ending.
        if (icon.digest) {
            if (!isWellFormedDigest(*icon.digest)) {
                throw DomainError(QStringLiteral("Invalid artwork digest: ") + icon.id);
            }
            if (!icon.file.endsWith(QLatin1String(".webp"))) {
                throw DomainError(QStringLiteral("Only WebP artwork can be fetched: ") + icon.id);
            }
        }
    }
    // The cover must exist and belong to the very category it stands for. A category without icons
    // therefore fails too, as does one that borrows its cover from another category.
    for (const FolderIconCategory &category : categories) {
        const bool covered
            = std::any_of(icons.cbegin(), icons.cend(), [&category](const FolderIconEntry &icon) {
                  return icon.id == category.cover && icon.category == category.id;
              });
        if (!covered) {
            throw DomainError(QStringLiteral("The ") + category.name
                              + QStringLiteral(" category has no cover."));
        }
    }
}

QList<FolderIconEntry> FolderIconCatalog::matching(const QString &query,
                                                   const std::optional<QString> &category,
                                                   const std::optional<QString> &collection,
                                                   const std::optional<QSet<QString>> &favorites) const
{
    // Read once for the whole search, so that the query and the texts are folded by the same
    // rules.
    const QLocale locale = UserLocale::of(UserLocale::Category::messages);
    const bool turkic = isTurkic(locale);
    // Folding comes before splitting, so each term is ready for holds. "Été Bleu" gives "ete" and
    // "bleu".
    const QStringList terms = words(folded(query, locale));
    QHash<QString, QString> categoryNames;
    // The first category of an id names it.
    for (auto named = categories.crbegin(); named != categories.crend(); ++named) {
        // Inserting replaces an earlier name for the same id. The walk goes backwards, so the
        // first category in the list is inserted last and its name stays.
        categoryNames.insert(named->id, named->name);
    }
    QList<FolderIconEntry> kept;
    for (const FolderIconEntry &icon : icons) {
        // These exact comparisons come before the text search, which costs far more for each icon.
        if ((category && icon.category != *category) || (collection && icon.collection != *collection)
            || (favorites && !favorites->contains(icon.id))) {
            continue;
        }
        // The search text joins name, category name, collection, topic and tags with spaces; a
        // term holds no space, so it occurs in the joined text exactly when it occurs in one of
        // them, and no joined text need be made.
        const QString categoryName = categoryNames.value(icon.category);
        // An absent topic becomes an empty text. Terms are never empty, so none can be found in
        // it.
        const QString topic = icon.topic.value_or(QString());
        // Different terms may be found in different fields: "blue travel" finds an icon named
        // "Blue" in a category named "Travel".
        const auto found = [&](const QString &term) {
            const auto in = [&](const QString &text) { return holds(text, term, locale, turkic); };
            return in(icon.name) || in(categoryName) || in(icon.collection) || in(topic)
                || std::any_of(icon.tags.cbegin(), icon.tags.cend(), in);
        };
        // Every term must be found. With no terms this is true, so a blank query keeps whatever
        // passed the filters above.
        if (std::all_of(terms.cbegin(), terms.cend(), found)) {
            kept.append(icon);
        }
    }
    return kept;
}

bool FolderIconCatalog::isWellFormedDigest(const QString &digest)
{
    return digest.size() == 64 && std::all_of(digest.cbegin(), digest.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// Folds case first, then splits letters from their marks and drops the marks: "Café" becomes
// "café", then "cafe" plus a combining accent, then "cafe". The result stays in decomposed form,
// so it should be compared only with text that went through the same steps.
QString FolderIconCatalog::folded(const QString &text, const QLocale &locale)
{
    // Turkish and Azerbaijani pair I with dotless ı and İ with i.
    const bool turkic = isTurkic(locale);
    // Most of the library is plain ASCII: lower case is all it needs, and the grid searches
    // the whole catalogue at every drawing.
    if (isAscii(text) && !(turkic && text.contains(u'I'))) {
        // ASCII has no diacritics, so the decomposition below can be skipped as well.
        return text.toLower();
    }
    // QString and ICU both hold UTF-16, so the text is handed over without conversion. Lengths
    // count code units, not characters.
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    const int32_t sourceLength = int32_t(text.size());
    const uint32_t options = turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    // Folding can make a text longer (ß is ss), never more than three times.
    QString caseless(text.size() * 3, Qt::Uninitialized);
    // ICU returns at once when the status it is given already holds a failure, so it must start at
    // zero.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar *>(caseless.data()), int32_t(caseless.size()),
                                         source, sourceLength, options, &status);
    // ICU returns the length it needs even when the buffer is too small, hence the second test. A
    // result that fills the buffer exactly gives only a warning, not a failure.
    if (U_FAILURE(status) || length > caseless.size()) {
        caseless = text.toCaseFolded();
    } else {
        // The buffer was made three times as long as the source; what lies beyond the written
        // length is uninitialized and must be cut off.
        caseless.truncate(length);
    }
    // The marks that canonical decomposition sets apart are the diacritics.
    const QString decomposed = caseless.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Only non-spacing marks go. Spacing marks, which carry vowels in some scripts, are kept.
        if (c.category() != QChar::Mark_NonSpacing) {
            result.append(c);
        }
    }
    return result;
}
