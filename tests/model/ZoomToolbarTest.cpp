/*
 * Checks the reading of Zoom's control texts: ZoomLabels maps a label to an action, a participant
 * count or a meeting duration, and gives an empty optional for text that does not fit. The rows
 * pair accepted spellings with near misses, so that a loosened match shows up as a failure. The
 * last slot leaves labels aside and checks the names ZoomToolbar uses for the actions themselves.
 */
#include "model/windows/ZoomToolbar.h"

#include <QTest>

// What Zoom's control texts mean.
class ZoomToolbarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actions_data();
    void actions();
    void participants_data();
    void participants();
    void durations_data();
    void durations();
    void namesActions();
};

void ZoomToolbarTest::actions_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<std::optional<ZoomAction>>("action");
    // Surrounding whitespace and letter case are ignored, and both the mute and the unmute wording
    // mean the microphone, as they are two states of one button.
    QTest::newRow("padded unmute") << QStringLiteral("  Unmute\n") << std::optional(ZoomAction::microphone);
    QTest::newRow("capitals") << QStringLiteral("MUTE MY AUDIO") << std::optional(ZoomAction::microphone);
    QTest::newRow("stop sharing") << QStringLiteral("Stop Sharing") << std::optional(ZoomAction::share);
    QTest::newRow("share") << QStringLiteral("Share") << std::optional(ZoomAction::share);
    QTest::newRow("leave meeting") << QStringLiteral("Leave Meeting") << std::optional(ZoomAction::leave);
    QTest::newRow("video") << QStringLiteral("stop my video") << std::optional(ZoomAction::video);
    // The whole label must match: "Mute all" begins with a known word and "Unmute me" contains
    // one, yet neither is the user's own microphone button.
    QTest::newRow("prefix only") << QStringLiteral("Mute all") << std::optional<ZoomAction>();
    QTest::newRow("contains") << QStringLiteral("Unmute me") << std::optional<ZoomAction>();
    // Labels are matched by their English wording, so in another language no action is found.
    QTest::newRow("other language") << QStringLiteral("Stummschalten") << std::optional<ZoomAction>();
    QTest::newRow("empty") << QString() << std::optional<ZoomAction>();
}

void ZoomToolbarTest::actions()
{
    QFETCH(QString, label);
    QFETCH(std::optional<ZoomAction>, action);
    QCOMPARE(ZoomLabels::action(label), action);
}

void ZoomToolbarTest::participants_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<std::optional<int>>("count");
    QTest::newRow("spaced") << QStringLiteral("Participants (12)") << std::optional(12);
    QTest::newRow("tight, lower case") << QStringLiteral("participants(3)") << std::optional(3);
    // Between the word and the bracket there may be a space, a no-break space or nothing.
    QTest::newRow("no-break space") << QStringLiteral("Participants\u00a0(12)") << std::optional(12);
    // Zero is a real count, distinct from the empty optional for a label that does not fit.
    QTest::newRow("none yet") << QStringLiteral("Participants (0)") << std::optional(0);
    QTest::newRow("six digits") << QStringLiteral("Participants (999999)") << std::optional(999999);
    // Six digits are the most accepted; a longer number is refused as a whole, not cut short.
    QTest::newRow("seven digits") << QStringLiteral("Participants (1234567)") << std::optional<int>();
    QTest::newRow("no brackets") << QStringLiteral("Participants 12") << std::optional<int>();
    QTest::newRow("colon") << QStringLiteral("Participants: 12") << std::optional<int>();
    QTest::newRow("trailing text") << QStringLiteral("Participants (12) now") << std::optional<int>();
}

void ZoomToolbarTest::participants()
{
    QFETCH(QString, label);
    QFETCH(std::optional<int>, count);
    QCOMPARE(ZoomLabels::participants(label), count);
}

void ZoomToolbarTest::durations_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<std::optional<QString>>("duration");
    // The time is returned as it stands in the label, not converted to seconds.
    QTest::newRow("hours") << QStringLiteral("Elapsed time: 1:02:03") << std::optional(QStringLiteral("1:02:03"));
    QTest::newRow("lower case") << QStringLiteral("meeting duration: 5:00") << std::optional(QStringLiteral("5:00"));
    // Four digits before the first colon are too many, so nothing is returned.
    QTest::newRow("four digits") << QStringLiteral("Meeting duration: 1234:00") << std::optional<QString>();
    QTest::newRow("no space") << QStringLiteral("Elapsed time:12:45") << std::optional<QString>();
    // A time needs one of the known introductions, with a space after the colon, to count as a
    // duration.
    QTest::newRow("bare time") << QStringLiteral("12:45") << std::optional<QString>();
}

void ZoomToolbarTest::durations()
{
    QFETCH(QString, label);
    QFETCH(std::optional<QString>, duration);
    QCOMPARE(ZoomLabels::duration(label), duration);
}

void ZoomToolbarTest::namesActions()
{
    // Going over all() means that an action added there is checked for a name that converts back
    // to it.
    for (const ZoomAction action : ZoomToolbar::all()) {
        QCOMPARE(ZoomToolbar::fromString(ZoomToolbar::toString(action)), std::optional(action));
    }
    QCOMPARE(ZoomToolbar::toString(ZoomAction::share), QStringLiteral("share"));
    // Names are matched exactly, case included, while the label "Share" does mean the share
    // action.
    QCOMPARE(ZoomToolbar::fromString(QStringLiteral("Share")), std::optional<ZoomAction>());
}

QTEST_GUILESS_MAIN(ZoomToolbarTest)
#include "ZoomToolbarTest.moc"
