/*
 * Tests how EditorSave prepares an edited widget for saving: it checks and normalises the draft's
 * options in place and returns the credential to write, if there is one. The outcome helper runs
 * one prepare call, turns a refusal into its sentence and keeps the returned write in m_written,
 * so the tests can compare plain values. Tables cover refusals, timer resets, endpoints and
 * refreshes, and single tests cover refused drafts, a local Codex and credential edits. Because
 * prepare changes the draft, a test that calls it again first copies the original back.
 */
#include "services/editor/EditorSave.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

using SaveOptions = QMap<QString, QString>;

namespace {

// Compared letter for letter with the refusal's message, so a change of wording there has to be
// made here too.
const QString saveDuration = u"Enter a duration between 0 and 1440 minutes."_s;
const QString saveGoal = u"Enter a goal between 1 and 100 glasses."_s;
const QString saveEndpoint = u"Use a valid HTTPS endpoint without credentials in its URL."_s;
const QString saveCodex = u"Choose your installed Codex executable."_s;

// A configuration of one profile holding the widget, as the editor opened it.
DockConfiguration saveConfiguration(const DockWidget &widget)
{
    DockConfiguration configuration;
    // Relies on a default configuration already having a profile. Assigning the list replaces
    // whatever widgets that profile came with, so the given widget is its only one.
    configuration.profiles.first().widgets = { widget };
    return configuration;
}

// A Codex that is never installed, so the tests do not depend on this computer.
EditorSave::Codex saveNoCodex()
{
    // The first part finds the installed program, here an empty path for none. The second is the
    // real usability check, so only the search is replaced.
    return { [] { return QString(); }, &EditorSave::isUsableCodex };
}

} // namespace

class EditorSaveTest : public QObject
{
    Q_OBJECT

    // The credential the last passing draft is to write.
    std::optional<EditorSave::CredentialWrite> m_written;

    // The sentence of the refusal, or the empty text when the draft passed.
    QString outcome(DockWidget &draft, const DockWidget &original,
                    const EditorSave::Credential &credential = {}, EditorSave::Codex codex = saveNoCodex())
    {
        // Cleared first, because a refusal skips the assignment below and the credential of an
        // earlier call would still be there.
        m_written.reset();
        try {
            // The original also fills the configuration, so prepare finds the widget it is saving.
            // The test for a removed widget cannot use this helper for that reason.
            m_written = EditorSave(std::move(codex))
                            .prepare(draft, original, credential, saveConfiguration(original));
            return {};
        } catch (const DomainError &refusal) {
            return refusal.message();
        }
    }

    // Spells out the expected account: the id without braces in capitals, a colon, then the host
    // as it is. An id beginning 1b4e28ba with the host api.linear.app gives a text that begins
    // 1B4E28BA and ends in :api.linear.app.
    static QString accountOf(const DockWidget &widget, const QString &host)
    {
        return widget.id.toString(QUuid::WithoutBraces).toUpper() + u':' + host;
    }

private Q_SLOTS:
    void refusesWithTheSentenceOfTheFirstBadOption_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<SaveOptions>("options");
        QTest::addColumn<QString>("message");
        // A null text equals the empty one that outcome returns for a passing draft, so it marks
        // the rows that must not be refused.
        const QString none;
        // The range leaves out 0 and includes 1440. The row with 1440.5 shows that a fraction is
        // not cut off first, since 1440 would pass.
        QTest::newRow("timer 0") << u"timer"_s << SaveOptions { { u"minutes"_s, u"0"_s } } << saveDuration;
        QTest::newRow("timer 1440") << u"timer"_s << SaveOptions { { u"minutes"_s, u"1440"_s } } << none;
        QTest::newRow("timer 1440.5")
            << u"timer"_s << SaveOptions { { u"minutes"_s, u"1440.5"_s } } << saveDuration;
        QTest::newRow("timer empty") << u"timer"_s << SaveOptions { { u"minutes"_s, u""_s } } << saveDuration;
        QTest::newRow("timer nan") << u"pomodoro"_s << SaveOptions { { u"minutes"_s, u"nan"_s } }
                                   << saveDuration;
        QTest::newRow("timer inf") << u"posture"_s << SaveOptions { { u"minutes"_s, u"inf"_s } }
                                   << saveDuration;
        QTest::newRow("timer letters")
            << u"timer"_s << SaveOptions { { u"minutes"_s, u"ten"_s } } << saveDuration;
        // An absent duration passes although an empty one is refused; the reset test further down
        // counts an absent one as 25.
        QTest::newRow("timer absent") << u"timer"_s << SaveOptions {} << none;
        // The same 0 that a timer refuses passes here, so the duration check depends on the kind
        // and not just on the option being present.
        QTest::newRow("stopwatch unchecked")
            << u"stopwatch"_s << SaveOptions { { u"minutes"_s, u"0"_s } } << none;
        QTest::newRow("goal 100") << u"drinkWater"_s << SaveOptions { { u"goal"_s, u"100"_s } } << none;
        // The goal is read as a whole number: a plus sign is taken, while 5.0 is refused although
        // its value is whole.
        QTest::newRow("goal +5") << u"drinkWater"_s << SaveOptions { { u"goal"_s, u"+5"_s } } << none;
        QTest::newRow("goal 0") << u"drinkWater"_s << SaveOptions { { u"goal"_s, u"0"_s } } << saveGoal;
        QTest::newRow("goal 101") << u"drinkWater"_s << SaveOptions { { u"goal"_s, u"101"_s } } << saveGoal;
        QTest::newRow("goal 5.0") << u"drinkWater"_s << SaveOptions { { u"goal"_s, u"5.0"_s } } << saveGoal;
        QTest::newRow("goal empty") << u"drinkWater"_s << SaveOptions { { u"goal"_s, u""_s } } << saveGoal;
        // Larger than the greatest unsigned 64-bit number, about 1.8 times ten to the 19th, so the
        // conversion has to fail and end in the usual sentence instead of a wrapped value.
        QTest::newRow("goal beyond 64 bits")
            << u"drinkWater"_s << SaveOptions { { u"goal"_s, u"99999999999999999999"_s } } << saveGoal;
        QTest::newRow("endpoint http") << u"claudePlanUsage"_s
                                       << SaveOptions { { u"connectionMode"_s, u"custom"_s },
                                                        { u"endpoint"_s, u"http://api.example.com/x"_s } }
                                       << saveEndpoint;
        // The part before the at sign is a login inside the address, which would otherwise be kept
        // with the widget's options.
        QTest::newRow("endpoint with user info")
            << u"claudePlanUsage"_s
            << SaveOptions { { u"connectionMode"_s, u"custom"_s },
                             { u"endpoint"_s, u"https://me:pw@api.example.com/x"_s } }
            << saveEndpoint;
        // The scheme's case means nothing: one check with the transfer and the panel's links.
        QTest::newRow("endpoint scheme in capitals")
            << u"claudePlanUsage"_s
            << SaveOptions { { u"connectionMode"_s, u"custom"_s }, { u"endpoint"_s, u"HTTPS://h"_s } }
            << none;
        // With three slashes the host is empty and /x is the path. The host matters beyond the
        // request, as a credential's account is built from it.
        QTest::newRow("endpoint without host")
            << u"claudePlanUsage"_s
            << SaveOptions { { u"connectionMode"_s, u"custom"_s }, { u"endpoint"_s, u"https:///x"_s } }
            << saveEndpoint;
        // An empty endpoint is accepted in custom mode as long as no secret comes with it;
        // aCredentialNeedsAnEndpoint covers the case with one.
        QTest::newRow("endpoint empty")
            << u"claudePlanUsage"_s
            << SaveOptions { { u"connectionMode"_s, u"custom"_s }, { u"endpoint"_s, u""_s } } << none;
        QTest::newRow("codex without executable") << u"codexUsage"_s << SaveOptions {} << saveCodex;
        // Folders normally carry the execute permission too, so testing that permission alone
        // would take /usr/bin for a program.
        QTest::newRow("codex folder")
            << u"codexUsageGauge"_s << SaveOptions { { u"codexExecutable"_s, u"/usr/bin"_s } } << saveCodex;
        // In custom mode the usage comes from the endpoint, so the missing executable that refuses
        // the row "codex without executable" does not matter.
        QTest::newRow("codex custom skips the executable")
            << u"codexUsage"_s
            << SaveOptions { { u"connectionMode"_s, u"custom"_s },
                             { u"endpoint"_s, u"https://h.example/u"_s } }
            << none;
        // These options share a general sentence that names the option's key, unlike minutes and
        // goal, which have sentences of their own.
        QTest::newRow("short break -5") << u"pomodoro"_s << SaveOptions { { u"shortBreak"_s, u"-5"_s } }
                                        << u"Invalid numeric value for shortBreak."_s;
        // The space is not trimmed off: a padded number is refused, unlike the coin list, which is
        // tidied.
        QTest::newRow("long break with a space")
            << u"pomodoro"_s << SaveOptions { { u"longBreak"_s, u" 5"_s } }
            << u"Invalid numeric value for longBreak."_s;
        QTest::newRow("interval -5") << u"drinkWater"_s << SaveOptions { { u"interval"_s, u"-5"_s } }
                                     << u"Invalid numeric value for interval."_s;
        // A secret must not reach the configuration through the options; the separate credential
        // argument of prepare is its way in.
        QTest::newRow("credential in the options")
            << u"claudePlanUsage"_s << SaveOptions { { u"token"_s, u"abc"_s } }
            << u"Credentials belong in the keyring, not configuration."_s;
        // The word has four letters, so the provider's own check refuses it. The next row passes
        // the same currency in custom mode, where that check does not run.
        QTest::newRow("provider refusal")
            << u"revenueStripe"_s << SaveOptions { { u"currency"_s, u"euro"_s } }
            << u"Enter a three-letter currency code."_s;
        QTest::newRow("provider in custom mode is not configured")
            << u"revenueStripe"_s
            << SaveOptions { { u"connectionMode"_s, u"custom"_s },
                             { u"currency"_s, u"euro"_s },
                             { u"endpoint"_s, u"https://h.example/s"_s } }
            << none;
    }

    void refusesWithTheSentenceOfTheFirstBadOption()
    {
        QFETCH(QString, kind);
        // The alias is needed here: the comma in QMap<QString, QString> would split the macro's
        // arguments.
        QFETCH(SaveOptions, options);
        QFETCH(QString, message);
        // Draft and original start out equal, so a refusal comes from the options themselves and
        // not from an edit.
        const DockWidget original { QUuid::createUuid(), kind, QString(), options };
        DockWidget draft = original;
        QCOMPARE(outcome(draft, original), message);
    }

    // What the steps before a refusal made of the draft stays in it, for the form to show.
    void aRefusedDraftKeepsItsEarlierNormalisation()
    {
        // The coin list is tidied before the interval is refused: the spaces around both names and
        // the empty entry after the last comma go, which leaves "bitcoin,ethereum".
        const DockWidget coins { QUuid::createUuid(),
                                 u"cryptoWatchlist"_s,
                                 QString(),
                                 { { u"coin"_s, u" bitcoin , ethereum,"_s }, { u"interval"_s, u"-5"_s } } };
        DockWidget draft = coins;
        QCOMPARE(outcome(draft, coins), u"Invalid numeric value for interval."_s);
        QCOMPARE(draft.options.value(u"coin"_s), u"bitcoin,ethereum"_s);
        // The mode and the provider's fixed endpoint are also filled in before the numeric check,
        // so a refused draft already has them.
        QCOMPARE(draft.options.value(u"connectionMode"_s), u"native"_s);
        QCOMPARE(QUrl(draft.options.value(u"endpoint"_s)).host(), u"api.coingecko.com"_s);

        const DockWidget codex {
            QUuid::createUuid(), u"codexUsage"_s, QString(), { { u"endpoint"_s, u"https://h.example/u"_s } }
        };
        draft = codex;
        // Stands for a search that finds a path with no program behind it, as opposed to
        // saveNoCodex, which finds nothing.
        const EditorSave::Codex missing { [] { return u"/nonexistent/codex"_s; },
                                          &EditorSave::isUsableCodex };
        QCOMPARE(outcome(draft, codex, {}, missing), saveCodex);
        // The found path goes into the draft before it is checked, so the form can show what was
        // refused. The endpoint is still there because it is dropped only once the executable
        // passes.
        QCOMPARE(draft.options.value(u"codexExecutable"_s), u"/nonexistent/codex"_s);
        QVERIFY(draft.options.contains(u"endpoint"_s));

        // Without an installed Codex the field stays empty.
        draft = codex;
        QCOMPARE(outcome(draft, codex), saveCodex);
        // value() gives a null text for a missing key as well, so this holds whether the option is
        // empty or absent.
        QCOMPARE(draft.options.value(u"codexExecutable"_s), QString());
    }

    void anInstalledCodexIsReadLocally()
    {
        QTemporaryDir folder;
        const QString program = folder.filePath(u"codex"_s);
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        const DockWidget codex { QUuid::createUuid(),
                                 u"codexUsageGauge"_s,
                                 QString(),
                                 { { u"endpoint"_s, u"https://h.example/u"_s } } };
        DockWidget draft = codex;
        // The lambda refers to the local path, so it may be used only while this test runs. The
        // temporary folder and the program in it are removed at the end.
        const EditorSave::Codex installed { [&] { return program; }, &EditorSave::isUsableCodex };
        // Not yet executable: a plain file is refused like a folder.
        QCOMPARE(outcome(draft, codex, {}, installed), saveCodex);
        // Adds the owner's execute permission to those the file already has, which is the only
        // difference between the refused attempt and the passing one.
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
        draft = codex;
        QCOMPARE(outcome(draft, codex, {}, installed), QString());
        QCOMPARE(draft.options.value(u"codexExecutable"_s), program);
        // A usable program switches the widget to local reading, and the endpoint goes with it,
        // since no remote host is asked any more.
        QCOMPARE(draft.options.value(u"connectionMode"_s), u"codexLocal"_s);
        QVERIFY(!draft.options.contains(u"endpoint"_s));
        // A bare name does not count as usable, so callers have to pass the path of the program.
        QVERIFY(!EditorSave::isUsableCodex(u"codex"_s));
    }

    void aChangedDurationResetsTheTimer_data()
    {
        QTest::addColumn<SaveOptions>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("reset");
        // The two options a started timer carries. A reset removes both, and a kept timer has both
        // left.
        const SaveOptions running { { u"deadline"_s, u"1789056600.0"_s }, { u"remaining"_s, u"60.0"_s } };
        SaveOptions at25 = running;
        at25.insert(u"minutes"_s, u"25"_s);
        SaveOptions at30 = running;
        at30.insert(u"minutes"_s, u"30"_s);
        QTest::newRow("25 to 30") << at25 << u"30"_s << true;
        QTest::newRow("30 kept") << at30 << u"30"_s << false;
        // Without the option the duration counts as 25, so typing the default is no change and the
        // timer runs on.
        QTest::newRow("absent is 25") << running << u"25"_s << false;
        // The texts are compared, not the numbers: 25.0 is the same duration as 25 and still
        // resets the timer.
        QTest::newRow("25 to 25.0") << at25 << u"25.0"_s << true;
    }

    void aChangedDurationResetsTheTimer()
    {
        QFETCH(SaveOptions, before);
        QFETCH(QString, typed);
        QFETCH(bool, reset);
        const DockWidget original { QUuid::createUuid(), u"timer"_s, QString(), before };
        DockWidget draft = original;
        draft.options.insert(u"minutes"_s, typed);
        QCOMPARE(outcome(draft, original), QString());
        // The draft took both options over from the original, so a missing one can only have been
        // removed by prepare.
        QCOMPARE(!draft.options.contains(u"deadline"_s), reset);
        QCOMPARE(!draft.options.contains(u"remaining"_s), reset);
    }

    void aNativeProviderGetsItsFixedEndpoint_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<SaveOptions>("options");
        QTest::addColumn<QString>("host");
        // An own endpoint without a mode is kept. The same endpoint with the mode set to native
        // gives way to the provider's fixed address, and the rows try this pair for usage, direct
        // and service kinds.
        const SaveOptions own { { u"endpoint"_s, u"https://own.example/v"_s } };
        SaveOptions nativeOwn = own;
        nativeOwn.insert(u"connectionMode"_s, u"native"_s);
        QTest::newRow("usage, no options")
            << u"claudePlanUsage"_s << SaveOptions {} << u"api.anthropic.com"_s;
        QTest::newRow("usage, own endpoint") << u"claudePlanUsage"_s << own << u"own.example"_s;
        QTest::newRow("usage, native with own endpoint")
            << u"copilotUsage"_s << nativeOwn << u"api.github.com"_s;
        // The region chooses among the fixed hosts, so a native endpoint depends on the options
        // and not on the kind alone.
        QTest::newRow("usage, china region")
            << u"glmUsage"_s << SaveOptions { { u"region"_s, u"china"_s } } << u"open.bigmodel.cn"_s;
        QTest::newRow("direct, no options") << u"revenuePolar"_s << SaveOptions {} << u"api.polar.sh"_s;
        QTest::newRow("direct, own endpoint") << u"revenuePolar"_s << own << u"own.example"_s;
        QTest::newRow("direct, native with own endpoint")
            << u"revenuePolar"_s << nativeOwn << u"api.polar.sh"_s;
        QTest::newRow("service, no options")
            << u"productivityLinear"_s << SaveOptions {} << u"api.linear.app"_s;
        QTest::newRow("service, own endpoint") << u"productivityLinear"_s << own << u"own.example"_s;
        QTest::newRow("service, native with own endpoint")
            << u"revenueStripe"_s << nativeOwn << u"api.stripe.com"_s;
        QTest::newRow("custom kind") << u"codexUsage"_s
                                     << SaveOptions { { u"connectionMode"_s, u"custom"_s },
                                                      { u"endpoint"_s, u"https://own.example/v"_s } }
                                     << u"own.example"_s;
    }

    // The credential goes under the host the saved widget reads.
    void aNativeProviderGetsItsFixedEndpoint()
    {
        QFETCH(QString, kind);
        QFETCH(SaveOptions, options);
        QFETCH(QString, host);
        const DockWidget original { QUuid::createUuid(), kind, QString(), options };
        DockWidget draft = original;
        QCOMPARE(outcome(draft, original, { u"secret"_s, true }), QString());
        // Only the host is compared, so a provider's path may change without touching this table.
        QCOMPARE(QUrl(draft.options.value(u"endpoint"_s)).host(), host);
        // The account uses the host found after normalisation, not the one typed. The extra
        // parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(m_written, (EditorSave::CredentialWrite { u"secret"_s, accountOf(original, host) }));
    }

    void aCredentialIsWrittenOnlyWhenEdited()
    {
        // There are no options, so the host in the account has to come from the native endpoint
        // that prepare fills in.
        const DockWidget widget { QUuid::createUuid(), u"productivityLinear"_s, QString(), {} };
        const QString account = accountOf(widget, u"api.linear.app"_s);
        DockWidget draft = widget;
        QCOMPARE(outcome(draft, widget, { u"lin_1"_s, true }), QString());
        QCOMPARE(m_written, (EditorSave::CredentialWrite { u"lin_1"_s, account }));
        // Untouched: kept as it is.
        draft = widget;
        QCOMPARE(outcome(draft, widget, { QString(), false }), QString());
        QVERIFY(!m_written);
        // Edited and left empty: deleted.
        draft = widget;
        QCOMPARE(outcome(draft, widget, { QString(), true }), QString());
        // An empty secret is still a write, because it stands for deletion. Treating it like no
        // write would leave the old credential in place.
        QCOMPARE(m_written, (EditorSave::CredentialWrite { QString(), account }));
    }

    void nothingIsWrittenWhenSaveRefuses()
    {
        // The options are refused after the endpoint is in place: the credential stays unwritten.
        const DockWidget widget {
            QUuid::createUuid(), u"claudePlanUsage"_s, QString(), { { u"interval"_s, u"-5"_s } }
        };
        DockWidget draft = widget;
        QCOMPARE(outcome(draft, widget, { u"sk"_s, true }), u"Invalid numeric value for interval."_s);
        // The credential leaves prepare only as its return value, so a refusal by exception hands
        // nothing over. Writing it inside prepare, before the last check, would break this.
        QVERIFY(!m_written);
    }

    void aCredentialNeedsAnEndpoint()
    {
        const DockWidget custom {
            QUuid::createUuid(), u"claudePlanUsage"_s, QString(), { { u"connectionMode"_s, u"custom"_s } }
        };
        DockWidget draft = custom;
        // Without an endpoint there is no host to build the account from, so a typed secret is
        // refused with a sentence and not silently dropped.
        QCOMPARE(outcome(draft, custom, { u"sk"_s, true }),
                 u"Enter an HTTPS endpoint before saving a credential."_s);
        // Nothing typed, nothing lost.
        draft = custom;
        // Clearing the field would normally ask for a deletion, but without a host there is no
        // account to delete, so the draft passes with no write.
        QCOMPARE(outcome(draft, custom, { QString(), true }), QString());
        QVERIFY(!m_written);
    }

    // Saving after the widget was removed changes nothing and stores no credential for it.
    void aRemovedWidgetStoresNoCredential()
    {
        const DockWidget gone { QUuid::createUuid(), u"productivityLinear"_s, QString(), {} };
        DockWidget draft = gone;
        DockConfiguration without;
        // Calls prepare directly, as outcome would put the widget into the configuration. The
        // result has to be empty and not an exception, even though an edited secret is given.
        QVERIFY(!EditorSave(saveNoCodex()).prepare(draft, gone, { u"lin"_s, true }, without));
    }

    void refreshesWhatShowsRemoteData_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<SaveOptions>("options");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("weather") << u"weatherCurrent"_s << SaveOptions {} << true;
        QTest::newRow("integration") << u"productivityLinear"_s << SaveOptions {} << true;
        // A kind that is not recognised counts as remote, so it is refreshed and not left stale.
        QTest::newRow("unknown kind") << u"notAKind"_s << SaveOptions {} << true;
        // Here the answer depends on an option as well as the kind: Oslo needs remote data, while
        // an empty city counts as none.
        QTest::newRow("today with a city")
            << u"todayClock"_s << SaveOptions { { u"city"_s, u"Oslo"_s } } << true;
        QTest::newRow("today without a city")
            << u"todayClock"_s << SaveOptions { { u"city"_s, u""_s } } << false;
        QTest::newRow("timer") << u"timer"_s << SaveOptions {} << false;
    }

    void refreshesWhatShowsRemoteData()
    {
        QFETCH(QString, kind);
        QFETCH(SaveOptions, options);
        QFETCH(bool, refreshes);
        // Needs no EditorSave object and no configuration: the widget's kind and options decide
        // alone.
        QCOMPARE(EditorSave::refreshes(DockWidget { QUuid::createUuid(), kind, QString(), options }),
                 refreshes);
    }
};

// Runs with a core application only, so no display is needed. The moc include below is required
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(EditorSaveTest)
#include "EditorSaveTest.moc"
