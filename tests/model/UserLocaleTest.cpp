/*
 * Checks which locale UserLocale picks for dates, numbers, money, messages, sorting and
 * measurement. The table test sets environment variables from a row and looks up the categories
 * that the row names; the second test shows that a default set by the program goes before those
 * variables. LocaleVariables holds the environment for one test call, so it has to be in place
 * before the lookup.
 */
#include "model/common/UserLocale.h"

#include "support/LocaleVariables.h"

#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rows must spell a category exactly as a key here: any other name gives a value-initialized
// Category, not an error, and the row would then check that one.
UserLocale::Category categoryNamed(const QString &name)
{
    using Category = UserLocale::Category;
    static const QHash<QString, Category> categories {
        { u"time"_s, Category::time },         { u"numeric"_s, Category::numeric },
        { u"monetary"_s, Category::monetary }, { u"messages"_s, Category::messages },
        { u"collate"_s, Category::collate },   { u"measurement"_s, Category::measurement },
    };
    return categories.value(name);
}

} // namespace

// Each kind of text takes the locale the user chose for it, as the C library resolves the
// variables a desktop's Formats setting writes.
class UserLocaleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachCategoryTakesItsOwnVariable_data()
    {
        QTest::addColumn<QString>("variables");
        // "category=locale" for each category the row looks at.
        QTest::addColumn<QString>("expected");

        QTest::newRow("formats apart from the language")
            << u"LANG=de_DE.UTF-8 LC_MESSAGES=en_US.UTF-8"_s
            << u"time=de_DE numeric=de_DE monetary=de_DE collate=de_DE measurement=de_DE messages=en_US"_s;
        // LC_MESSAGES is not set, so messages alone falls back to LANG and stays en_US while the
        // five others follow their own variables.
        QTest::newRow("each format its own")
            << u"LANG=en_US.UTF-8 LC_TIME=de_DE.UTF-8 LC_NUMERIC=fr_FR.UTF-8 LC_MONETARY=ja_JP.UTF-8 "
               u"LC_COLLATE=sv_SE.UTF-8 LC_MEASUREMENT=en_GB.UTF-8"_s
            << u"time=de_DE numeric=fr_FR monetary=ja_JP collate=sv_SE measurement=en_GB messages=en_US"_s;
        // LC_ALL goes before LC_TIME and LC_MESSAGES, and those go before LANG.
        QTest::newRow("LC_ALL over every other")
            << u"LANG=en_US.UTF-8 LC_TIME=de_DE.UTF-8 LC_MESSAGES=de_DE.UTF-8 LC_ALL=fr_FR.UTF-8"_s
            << u"time=fr_FR numeric=fr_FR messages=fr_FR"_s;
        // If an empty LC_ALL counted as set, it would hide LANG and the result would be the C
        // locale.
        QTest::newRow("an empty variable is none")
            << u"LANG=de_DE.UTF-8 LC_ALL= LC_TIME="_s << u"time=de_DE messages=de_DE"_s;
        QTest::newRow("no variable") << QString() << u"time=C numeric=C messages=C"_s;
        QTest::newRow("the C locale in its names")
            << u"LANG=C.UTF-8 LC_TIME=POSIX LC_NUMERIC=C"_s << u"time=C numeric=C messages=C"_s;
        // The codeset is dropped, but the modifier matters: @latin selects the Latin script, where
        // plain sr_RS would mean Cyrillic.
        QTest::newRow("a codeset and a modifier")
            << u"LANG=sr_RS.UTF-8@latin LC_TIME=fr_CA"_s << u"messages=sr_Latn_RS time=fr_CA"_s;
    }
    void eachCategoryTakesItsOwnVariable()
    {
        QFETCH(QString, variables);
        QFETCH(QString, expected);
        // A named object lives until the function ends; an unnamed temporary would be gone before
        // the first lookup.
        const LocaleVariables set(variables);
        for (const QString &pair : expected.split(u' ')) {
            const QString category = pair.section(u'=', 0, 0);
            const QString name = pair.section(u'=', 1);
            const QLocale found = UserLocale::of(categoryNamed(category));
            // Both sides pass through QLocale, so a row may write de_DE and still match the
            // shorter or dashed form that bcp47Name gives.
            QVERIFY2(found.bcp47Name() == QLocale(name).bcp47Name(), qPrintable(category + u": "_s + found.bcp47Name()));
        }
    }

    // A program that sets its own default (as the tests do) has it for every kind of text.
    void aDefaultSetByTheProgramRulesEveryCategory()
    {
        // The variables name other locales than German, so a lookup that still followed them would
        // fail the comparisons below.
        const LocaleVariables set(u"LANG=en_US.UTF-8 LC_TIME=fr_FR.UTF-8"_s);
        const QLocale german(QLocale::German, QLocale::Germany);
        QLocale::setDefault(german);
        // The default locale belongs to the whole process. The guard also runs when a failed
        // QCOMPARE returns early, so German does not leak into later tests.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        QCOMPARE(UserLocale::of(UserLocale::Category::time), german);
        QCOMPARE(UserLocale::of(UserLocale::Category::messages), german);
        QCOMPARE(UserLocale::of(UserLocale::Category::measurement), german);
    }
};

QTEST_GUILESS_MAIN(UserLocaleTest)
#include "UserLocaleTest.moc"
