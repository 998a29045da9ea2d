/*
 * Checks the titles shown for shortcuts, the outcome of a press in the recorder, the list of
 * desktop hot keys, the command bar's default key and the key code tables. The slots do not depend
 * on each other; one with a twin ending in _data runs once per row of that twin and fetches the
 * columns by name. The same modifier bits run through them: 0x1000 is Ctrl, 0x0800 Alt, 0x0200
 * Shift and 0x0100 Super. Some checks write them in decimal, so 0x1900 and 6400 are the same set,
 * Ctrl+Alt+Super.
 */
#include "model/shell/Shortcut.h"

#include "model/configuration/DockConfiguration.h"
#include "model/shell/HotKeyPlan.h"
#include "model/shell/KeyTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class ShortcutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titles_data()
    {
        // The row values must have exactly the type of their column, hence the u suffix on every
        // number here.
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<bool>("modifiersOnly");
        QTest::addColumn<QString>("title");
        QTest::newRow("alt space") << 49u << 0x0800u << false << "Alt+Space";
        QTest::newRow("ctrl alt space") << 49u << 0x1800u << false << "Ctrl+Alt+Space";
        QTest::newRow("ctrl alt super D") << 2u << 0x1900u << false << "Ctrl+Alt+Super+D";
        QTest::newRow("super D") << 2u << 0x0100u << false << "Super+D";
        // 0x1b00 is 0x1000 + 0x0800 + 0x0200 + 0x0100. The title lists them as Ctrl, Alt, Shift,
        // Super, which is not the order of the bits.
        QTest::newRow("all four in the desktop's order")
            << 40u << 0x1b00u << false << "Ctrl+Alt+Shift+Super+K";
        // A key without a name in titles falls back to its code, even though KeyTable below knows
        // code 122 as F1.
        QTest::newRow("unnamed key") << 122u << 0x0300u << false << "Shift+Super+Key 122";
        // With modifiersOnly set the key is left out of the title: code 5 does not show, and the
        // range of digits takes its place.
        QTest::newRow("digits prefix") << 5u << 0x1800u << true << "Ctrl+Alt+0–9";
        QTest::newRow("digits prefix without modifiers") << 5u << 0u << true << "0–9";
        QTest::newRow("digit keys are not in code order") << 22u << 0x0100u << false << "Super+6";
        QTest::newRow("no modifiers") << 10u << 0u << false << "Key 10";
        // 0x10400 is made of 0x10000 and 0x0400, neither of them one of the four modifiers, so
        // only the key's name is left, without a plus sign.
        QTest::newRow("bits that are no modifier") << 2u << 0x10400u << false << "D";
    }

    void titles()
    {
        QFETCH(quint32, key);
        QFETCH(quint32, modifiers);
        QFETCH(bool, modifiersOnly);
        QFETCH(QString, title);
        QCOMPARE(ShortcutText::title({ key, modifiers }, modifiersOnly), title);
    }

    void recorderTexts()
    {
        QCOMPARE(ShortcutText::waiting(), QStringLiteral("Press shortcut…"));
        QCOMPARE(ShortcutText::refused(), QStringLiteral("Include Ctrl, Alt or Super"));
    }

    void presses_data()
    {
        // The recorded column counts only in rows that record; the others carry 0u as a filler
        // that the test does not compare.
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<quint32>("recorded");
        const int cancel = int(ShortcutPress::Outcome::cancel);
        const int refuse = int(ShortcutPress::Outcome::refuse);
        const int record = int(ShortcutPress::Outcome::record);
        // Ctrl+Super would be enough to record a shortcut, so this row shows that Escape is looked
        // at before the modifiers.
        QTest::newRow("escape with modifiers cancels") << 53u << 0x1100u << cancel << 0u;
        QTest::newRow("shift alone is refused") << 0u << 0x0200u << refuse << 0u;
        QTest::newRow("no modifier is refused") << 0u << 0u << refuse << 0u;
        QTest::newRow("alt space") << 49u << 0x0800u << record << 0x0800u;
        // The recorded modifiers are masked: 0x11900 comes in and 0x1900 is kept.
        QTest::newRow("other flags dropped") << 2u << (0x1900u | 0x10000u) << record << 0x1900u;
    }

    void presses()
    {
        QFETCH(quint32, key);
        QFETCH(quint32, modifiers);
        QFETCH(int, outcome);
        QFETCH(quint32, recorded);
        const ShortcutPress press = ShortcutPress::of(key, modifiers);
        QCOMPARE(int(press.outcome), outcome);
        // A shortcut is present exactly when the outcome is record, so a caller may rely on either
        // one.
        QCOMPARE(press.shortcut.has_value(), outcome == int(ShortcutPress::Outcome::record));
        if (press.shortcut) {
            QCOMPARE(press.shortcut->key, key);
            QCOMPARE(press.shortcut->modifiers, recorded);
        }
    }

    void hotKeyPlan()
    {
        DesktopOptions options;
        // The signature joins the options with colons. The change further down shows that the
        // second part is profileShortcutEnabled and the last one the command bar's modifiers.
        QCOMPARE(HotKeyPlan::signature(options), QStringLiteral("true:true:2:6400:6400:true:49:6144"));
        const QList<HotKeyPlan::HotKey> keys = HotKeyPlan::keys(options);
        // Twelve is one key for each of the first two ids plus ten profile keys, one for each
        // digit.
        QCOMPARE(keys.size(), 12);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(keys.at(0), (HotKeyPlan::HotKey { 1, { 2, 6400 } }));
        QCOMPARE(keys.at(1), (HotKeyPlan::HotKey { 2, { 49, 6144 } }));
        QCOMPARE(keys.at(2), (HotKeyPlan::HotKey { 10, { 29, 6400 } }));
        QCOMPARE(keys.at(7), (HotKeyPlan::HotKey { 15, { 23, 6400 } }));
        // Profile ids start at 10, so id 11 is profile 1. Id 2 belongs to the command bar and has
        // no profile.
        QCOMPARE(HotKeyPlan::profileIndex(11), std::optional<int>(1));
        QCOMPARE(HotKeyPlan::profileIndex(2), std::nullopt);

        options.profileShortcutEnabled = false;
        options.commandBarModifiers = 4096;
        QCOMPARE(HotKeyPlan::signature(options), QStringLiteral("true:false:2:6400:6400:true:49:4096"));
        // Switching the profile shortcuts off removes all ten of their keys at once; ids 1 and 2
        // remain.
        QCOMPARE(HotKeyPlan::keys(options).size(), 2);
    }

    // Alt+Space is the window menu key of the common desktops; a configuration that does not
    // name the command bar's key gets Ctrl+Alt+Space, one that names a key keeps it.
    void commandBarKeyDefault_data()
    {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("modifiers");
        QTest::newRow("no desktop options") << QByteArray() << 49u << 0x1800u;
        QTest::newRow("desktop options without the key") << R"({"classicMenu": true})"_ba << 49u << 0x1800u;
        QTest::newRow("stored alt space")
            << R"({"commandBarKey": 49, "commandBarModifiers": 2048})"_ba << 49u << 0x0800u;
        // Key and modifiers fall back separately: a stored half is kept and only the absent half
        // gets its default, here key 49.
        QTest::newRow("stored modifiers alone") << R"({"commandBarModifiers": 4096})"_ba << 49u << 0x1000u;
        QTest::newRow("stored key alone") << R"({"commandBarKey": 40})"_ba << 40u << 0x1800u;
    }

    void commandBarKeyDefault()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(quint32, key);
        QFETCH(quint32, modifiers);
        QJsonObject object = DockConfiguration().toJson();
        // The default configuration writes its own desktop options. They are taken out so that the
        // row alone decides what is stored, and an empty row leaves no such object at all.
        object.remove(u"desktop"_s);
        if (!desktop.isEmpty()) {
            object.insert(u"desktop"_s, QJsonDocument::fromJson(desktop).object());
        }
        const DockConfiguration read = DockConfiguration::fromJsonObject(object);
        QCOMPARE(read.desktopOptions().commandBarKey, key);
        QCOMPARE(read.desktopOptions().commandBarModifiers, modifiers);

        // Written again, a stored key is kept as it was.
        const QJsonObject written = read.toJson();
        // Empty bytes parse to an empty object, so rows without stored modifiers skip the check
        // below.
        const QJsonObject stored = QJsonDocument::fromJson(desktop).object();
        if (stored.contains(u"commandBarModifiers"_s)) {
            QCOMPARE(written.value(u"desktop"_s).toObject().value(u"commandBarModifiers"_s).toInteger(),
                     qint64(modifiers));
        }
    }

    void keyTable_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<int>("qtKey");
        // The letter's keysym is the lower-case one, while Qt names the key by its capital.
        QTest::newRow("D") << 2u << quint32('d') << int(Qt::Key_D);
        QTest::newRow("Space") << 49u << quint32(' ') << int(Qt::Key_Space);
        QTest::newRow("digit 0") << 29u << quint32('0') << int(Qt::Key_0);
        QTest::newRow("F1") << 122u << 0xffbeu << int(Qt::Key_F1);
        QTest::newRow("Down") << 125u << 0xff54u << int(Qt::Key_Down);
        QTest::newRow("Escape") << 53u << 0xff1bu << int(Qt::Key_Escape);
    }

    void keyTable()
    {
        QFETCH(quint32, code);
        QFETCH(quint32, keysym);
        QFETCH(int, qtKey);
        // Each row is read in both directions, so a code must lead to its keysym and the Qt key
        // back to the same code.
        QCOMPARE(KeyTable::keysym(code), std::optional<quint32>(keysym));
        QCOMPARE(KeyTable::code(Qt::Key(qtKey)), std::optional<quint32>(code));
    }

    void keyTableEdges()
    {
        QCOMPARE(KeyTable::keysym(52), std::nullopt);
        // Shift-Tab and Shift-1 arrive as other keys.
        QCOMPARE(KeyTable::code(Qt::Key_Backtab), std::optional<quint32>(48));
        QCOMPARE(KeyTable::code(Qt::Key_Exclam), std::optional<quint32>(18));
        // 6400 is 4096 + 2048 + 256, which become the X11 masks Control (0x0004), Mod1 (0x0008)
        // and Mod4 (0x0040).
        QCOMPARE(KeyTable::xModifiers(6400), quint16(0x0004 | 0x0008 | 0x0040));
        QCOMPARE(KeyTable::xModifiers(512), quint16(0x0001));
        // Caps Lock and Num Lock (Mod2) are not modifiers of a shortcut.
        QCOMPARE(KeyTable::modifiers(quint16(0x0040 | 0x0002 | 0x0010)), 256u);
        // Shift gives 512 and Meta 256, together 768; the keypad flag adds nothing.
        QCOMPARE(KeyTable::modifiers(Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier), 768u);
    }
};

// No window is opened, so a core application without a display is enough to run the slots.
QTEST_GUILESS_MAIN(ShortcutTest)

#include "ShortcutTest.moc"
