#include "ui/settings/ShortcutsSection.h"

#include "model/settings/SettingsSections.h"
#include "ui/settings/SettingsCard.h"
#include "ui/shell/ShortcutRecorder.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace {

struct HotKey
{
    QString label;
    bool modifiersOnly;
    std::function<Shortcut(const DesktopOptions &)> shortcut;
    std::function<void(DesktopOptions &, const Shortcut &)> record;
    SettingBinding<bool> enabled;
};

QList<HotKey> hotKeys()
{
    return {
        { QStringLiteral("Show or hide the dock"), false,
          [](const DesktopOptions &o) {
              return Shortcut { o.shortcutKey, o.shortcutModifiers };
          },
          [](DesktopOptions &o, const Shortcut &s) {
              o.shortcutKey = s.key;
              o.shortcutModifiers = s.modifiers;
          },
          SettingBinding<bool>::desktop(&DesktopOptions::dockShortcutEnabled) },
        { QStringLiteral("Command bar"), false,
          [](const DesktopOptions &o) {
              return Shortcut { o.commandBarKey, o.commandBarModifiers };
          },
          [](DesktopOptions &o, const Shortcut &s) {
              o.commandBarKey = s.key;
              o.commandBarModifiers = s.modifiers;
          },
          SettingBinding<bool>::desktop(&DesktopOptions::commandBarEnabled) },
        { QStringLiteral("Switch profiles"), true,
          [](const DesktopOptions &o) {
              return Shortcut { 0, o.profileModifiers };
          },
          [](DesktopOptions &o, const Shortcut &s) { o.profileModifiers = s.modifiers; },
          SettingBinding<bool>::desktop(&DesktopOptions::profileShortcutEnabled) },
    };
}

} // namespace

ShortcutsSection::ShortcutsSection(AppStore &store, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(QStringLiteral("Shortcuts")).cardSpacing, parent)
{
    auto *card
        = new SettingsCard(QStringLiteral("Global shortcuts"), QString(), SettingsCard::Content::padded);
    auto *form = new QWidget;
    auto *rows = new QFormLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const HotKey &key : hotKeys()) {
        auto *line = new QHBoxLayout;
        auto *enabled = new QCheckBox;
        enabled->setAccessibleName(key.label);
        auto *recorder = new ShortcutRecorder(key.modifiersOnly);
        recorder->setAccessibleName(key.label);
        line->addWidget(enabled);
        line->addWidget(recorder, 1);
        rows->addRow(key.label, line);
        follow([enabled, recorder, key](const DockConfiguration &configuration) {
            const QSignalBlocker quiet(enabled);
            enabled->setChecked(key.enabled.read(configuration));
            recorder->setShortcut(key.shortcut(configuration.desktopOptions()));
        });
        connect(recorder, &ShortcutRecorder::recorded, this,
                [this, record = key.record](const Shortcut &shortcut) {
                    change([&](DockConfiguration &configuration) {
                        DesktopOptions options = configuration.desktopOptions();
                        record(options, shortcut);
                        configuration.setDesktopOptions(options);
                    });
                });
        connect(enabled, &QCheckBox::toggled, this, [this, write = key.enabled.write](bool on) {
            change([&](DockConfiguration &configuration) { write(configuration, on); });
        });
    }
    card->add(form);
    add(card);
}
