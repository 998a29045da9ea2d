#include "model/common/UserLocale.h"

#include "model/common/IcuLocale.h"

#include <QString>

namespace {

const char *variableOf(UserLocale::Category category)
{
    switch (category) {
    case UserLocale::Category::time:
        return "LC_TIME";
    case UserLocale::Category::numeric:
        return "LC_NUMERIC";
    case UserLocale::Category::monetary:
        return "LC_MONETARY";
    case UserLocale::Category::messages:
        return "LC_MESSAGES";
    case UserLocale::Category::collate:
        return "LC_COLLATE";
    case UserLocale::Category::measurement:
        return "LC_MEASUREMENT";
    }
    return "LC_MESSAGES";
}

// The C locale as Qt's own system locale is in a C session: it groups digits ("4,000").
QLocale cLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

// The locale a variable's value names: language[_territory][.codeset][@modifier], as in
// "de_DE.UTF-8", "fr" or "sr_RS@latin".
QLocale named(QStringView value)
{
    const qsizetype at = value.indexOf(u'@');
    const QStringView modifier = at < 0 ? QStringView() : value.mid(at + 1);
    QStringView name = at < 0 ? value : value.left(at);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
        name = name.left(dot);
    }
    if (name.isEmpty() || name == u"C" || name == u"POSIX") {
        return cLocale();
    }
    const QLocale locale(name.toString());
    // glibc names a script by a modifier: sr_RS@latin is Serbian in Latin letters.
    if (modifier == u"latin") {
        return QLocale(locale.language(), QLocale::LatinScript, locale.territory());
    }
    return locale;
}

} // namespace

namespace UserLocale {

QLocale of(Category category)
{
    const QLocale chosen;
    if (chosen != QLocale::system()) {
        return chosen;
    }
    for (const char *variable : { "LC_ALL", variableOf(category), "LANG" }) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) {
            return named(value);
        }
    }
    return cLocale();
}

QByteArray icuId(Category category)
{
    return icuLocaleId(of(category));
}

} // namespace UserLocale
