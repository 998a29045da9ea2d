#include "ui/settings/ScreensSection.h"

#include "model/settings/SettingsSections.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsRow.h"
#include "ui/system/DisplayIdentification.h"

#include <QPushButton>

ScreensSection::ScreensSection(AppStore &store, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(QStringLiteral("Screens")).cardSpacing, parent)
{
    auto *identify = new QPushButton(QStringLiteral("Identify Displays"));
    connect(identify, &QPushButton::clicked, this, [] { DisplayIdentification::show(); });
    auto *card = new SettingsCard(QStringLiteral("Displays"));
    card->add(new SettingsRow(QStringLiteral("Which display is which"),
                              QStringLiteral("Shows each display's name on it for a few seconds."), true,
                              identify));
    add(card);
}
