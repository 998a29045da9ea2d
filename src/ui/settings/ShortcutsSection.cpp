/*
 * Turns a table of three hot keys into a switch card each, with a line under it holding a recorder
 * and a reset button, then lists fixed application shortcuts in a last card. The table's functions
 * read and write the options of one hot key, so a single loop serves them all. Recording and
 * resetting both write through the same save function, and the recorder takes the shortcut it
 * shows from the configuration through follow(). The Reset values come from default-constructed
 * options, not from the store.
 */
#include "ui/settings/ShortcutsSection.h"

#include "model/settings/SettingsMetrics.h"
#include "model/settings/SettingsSections.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsCard.h"
#include "ui/shell/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace SettingsMetrics;

namespace {

// What one hot key needs: its texts, the switch's binding and two plain functions on the options.
// The functions capture nothing, which is what lets lambdas stand as function pointers.
struct HotKeyField
{
    QString title;
    QString detail;
    bool modifiersOnly;
    SettingBinding<bool> enabled;
    // Run on the current options to fill the recorder, and on default ones to find what Reset goes
    // back to.
    Shortcut (*shortcut)(const DesktopOptions &);
    // Stores a recorded shortcut; a modifier prefix keeps only the modifiers.
    void (*record)(DesktopOptions &, const Shortcut &);
};

// The order has to match the HotKey enum, as recorder() and resetButton() index by it: dock 0,
// commandBar 1, profiles 2. A fourth row would also need a longer loop in the constructor and
// longer member arrays.
const HotKeyField fields[] = {
    { u"Hide and Show Dock"_s, u"Toggle the dock from any app."_s, false,
      SettingBinding<bool>::desktop(&DesktopOptions::dockShortcutEnabled),
      [](const DesktopOptions &o) {
          return Shortcut { o.shortcutKey, o.shortcutModifiers };
      },
      [](DesktopOptions &o, const Shortcut &s) {
          o.shortcutKey = s.key;
          o.shortcutModifiers = s.modifiers;
      } },
    { u"Command Bar"_s, u"One field for apps, files, widgets, clipboard, sums and symbols."_s, false,
      SettingBinding<bool>::desktop(&DesktopOptions::commandBarEnabled),
      [](const DesktopOptions &o) {
          return Shortcut { o.commandBarKey, o.commandBarModifiers };
      },
      [](DesktopOptions &o, const Shortcut &s) {
          o.commandBarKey = s.key;
          o.commandBarModifiers = s.modifiers;
      } },
    { u"Switch Profile"_s, u"Use the prefix with 0–9 in profile order."_s, true,
      SettingBinding<bool>::desktop(&DesktopOptions::profileShortcutEnabled),
      [](const DesktopOptions &o) {
          // The options keep no key for this one, since the digit varies, so the shortcut is read
          // with key 0 and recording drops the key.
          return Shortcut { 0, o.profileModifiers };
      },
      [](DesktopOptions &o, const Shortcut &s) { o.profileModifiers = s.modifiers; } },
};

// A key combination drawn as a key cap: monospaced, on a faint rounded box.
class KeyChip : public QLabel
{
public:
    KeyChip(const QString &keys, QWidget *parent)
        : QLabel(keys, parent)
    {
        QFont face = Theme::font(Theme::TextSize::body, Theme::TextWeight::medium, Theme::TextFace::mono);
        setFont(face);
        // Plain text, so that a key such as < is not taken for markup.
        setTextFormat(Qt::PlainText);
        setContentsMargins(keyChipPadding, keyChipPadding, keyChipPadding, keyChipPadding);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = ContinuousCorners::roundedRect(QRectF(rect()), keyChipRadius);
        painter.fillPath(shape, ThemeColor::primary().withAlpha(0.08).resolve(Theme::scheme(palette())));
        // The painter has to end before QLabel opens its own on the same widget. The box is
        // painted first so that the keys lie on top of it.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

ShortcutsSection::ShortcutsSection(AppStore &store, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(u"Shortcuts"_s).cardSpacing, parent)
{
    const DesktopOptions defaults;
    for (int index = 0; index < 3; ++index) {
        const HotKeyField &field = fields[index];
        add(toggleCard(field.title, field.detail, field.enabled));

        auto *line = new QWidget(this);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Theme::defaultSpacing);
        auto *recorder = new ShortcutRecorder(field.modifiersOnly, line);
        recorder->setFixedSize(recorderWidth, recorderHeight);
        recorder->setAccessibleName(field.title + u" shortcut"_s);
        auto *reset = new QPushButton(u"Reset"_s, line);
        reset->setAccessibleName(u"Reset "_s + field.title);
        reset->setToolTip(u"Back to "_s + ShortcutText::title(field.shortcut(defaults), field.modifiersOnly));
        layout->addWidget(recorder);
        layout->addWidget(reset);
        layout->addStretch();
        add(line);
        m_recorders[index] = recorder;
        m_resets[index] = reset;

        // Captures the function pointer by value, as the lambda outlives this turn of the loop. A
        // recording or a reset comes back to the recorder this way too, once it is in the
        // configuration.
        follow([recorder, read = field.shortcut](const DockConfiguration &c) {
            recorder->setShortcut(read(c.desktopOptions()));
        });
        const auto save = [this, record = field.record](const Shortcut &shortcut) {
            change([&](DockConfiguration &c) {
                // Edits a copy of the whole options and sets it back, so the options of the other
                // hot keys stay as they are. The edit refers to the shortcut by reference and so
                // relies on change() running it before it returns.
                DesktopOptions options = c.desktopOptions();
                record(options, shortcut);
                c.setDesktopOptions(options);
            });
        };
        connect(recorder, &ShortcutRecorder::recorded, this, save);
        // Key and modifiers in one write, so the hot key is never registered half reset.
        connect(reset, &QPushButton::clicked, this,
                [save, shortcut = field.shortcut(defaults)] { save(shortcut); });
    }

    // What the application menu's keys are, for reference: plain lines, nothing to press.
    auto *card = new SettingsCard(u"App shortcuts"_s, QString(), SettingsCard::Content::padded);
    // Written out by hand, apart from ApplicationMenu, which sets the actual keys: a key changed
    // there has to be changed here as well.
    const std::pair<QString, QString> shortcuts[] = {
        { u"Settings"_s, u"Ctrl+,"_s },
        { u"Add widgets"_s, u"Ctrl+N"_s },
        { u"Close current window"_s, u"Ctrl+W"_s },
    };
    for (const auto &[title, keys] : shortcuts) {
        auto *line = new QWidget(card);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Theme::defaultSpacing);
        layout->addWidget(textLabel(title, Theme::TextSize::body, Theme::TextWeight::regular,
                                    Theme::TextFace::standard, line));
        layout->addStretch();
        layout->addWidget(new KeyChip(keys, line));
        card->add(line);
    }
    add(card);
}
