/*
 * Builds one column of radio switches, status text, settings links, display controls and audio
 * devices, and keeps the radio part in step with RadioService. A click sends a request to the
 * service, and evaluate() then sets the controls from what the service reports, not from the
 * click. The service's changed signal leads to the same method, and showing the panel asks for a
 * fresh reading. The display and audio sections are widgets of their own that are handed their
 * services here and are not touched by evaluate().
 */
#include "ui/system/QuickTogglesPanel.h"

#include "model/common/DisplayText.h"
#include "platform/SystemSettings.h"
#include "services/system/RadioService.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/system/AudioDevicesPanel.h"
#include "ui/system/DisplayControlsView.h"
#include "ui/system/LinkButton.h"
#include "ui/system/SymbolLabel.h"
#include "ui/system/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int statusLines = 2;

} // namespace

// Without settings of its own the panel uses the shared instance. It holds a reference, so
// settings passed in have to outlive it, and the display and audio sections are given that same
// object.
QuickTogglesPanel::QuickTogglesPanel(RadioService &radio, AudioDevices &audio, Backlight *backlight,
                                     SystemPower *power, SystemSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_radio(radio)
    , m_settings(settings ? *settings : SystemSettings::system())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *wifiRow = new QHBoxLayout;
    wifiRow->setSpacing(Theme::defaultSpacing);
    wifiRow->addWidget(new SymbolLabel(u"wifi"_s, u"Wi-Fi"_s, this));
    wifiRow->addStretch(1);
    // This label and the switch share the end of the row; evaluate() shows one or the other.
    m_wifiUnavailable = mutedLabel(u"Unavailable"_s, this);
    wifiRow->addWidget(m_wifiUnavailable);
    m_wifiSwitch = new ToggleSwitch(u"Wi-Fi"_s, this);
    wifiRow->addWidget(m_wifiSwitch);
    layout->addLayout(wifiRow);

    m_network = mutedLabel(QString(), this);
    // A QLabel guesses by default whether its text is rich text. Network names are free text, so
    // plain format makes one with angle brackets appear as written.
    m_network->setTextFormat(Qt::PlainText);
    m_network->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(m_network);

    auto *bluetoothRow = new QHBoxLayout;
    bluetoothRow->setSpacing(Theme::defaultSpacing);
    bluetoothRow->addWidget(new SymbolLabel(u"antenna.radiowaves.left.and.right"_s, u"Bluetooth"_s, this));
    bluetoothRow->addStretch(1);
    m_bluetoothSwitch = new ToggleSwitch(u"Bluetooth"_s, this);
    bluetoothRow->addWidget(m_bluetoothSwitch);
    // The button and the Bluetooth switch likewise share one place, chosen by whether the power
    // can be set.
    m_access = new QPushButton(u"Enable Access…"_s, this);
    bluetoothRow->addWidget(m_access);
    layout->addLayout(bluetoothRow);

    m_status = mutedLabel(QString(), this);
    m_status->setTextFormat(Qt::PlainText);
    // The height limit below is measured in this same font; changing one without the other would
    // cut a line in half or let a third one show.
    m_status->setFont(Theme::font(Theme::NamedStyle::caption));
    m_status->setWordWrap(true);
    // Long lists of devices are cut after two lines.
    m_status->setMaximumHeight(QFontMetrics(Theme::font(Theme::NamedStyle::caption)).lineSpacing()
                               * statusLines);
    layout->addWidget(m_status);

    auto *links = new QHBoxLayout;
    links->setSpacing(Theme::defaultSpacing);
    auto *bluetoothSettings = new LinkButton(u"Bluetooth Settings"_s, this);
    auto *notificationSettings = new LinkButton(u"Notification Settings"_s, this);
    links->addWidget(bluetoothSettings);
    links->addStretch(1);
    links->addWidget(notificationSettings);
    layout->addLayout(links);

    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    layout->addWidget(new Divider(this));
    m_display = new DisplayControlsView(backlight, power, &m_settings, this);
    layout->addWidget(m_display);
    layout->addWidget(new Divider(this));
    layout->addWidget(new AudioDevicesPanel(audio, false, &m_settings, nullptr, this));

    // A switch shows what the service reads, not where the click left it: it follows once the
    // service publishes the outcome.
    connect(m_wifiSwitch, &ToggleSwitch::clicked, this, [this](bool on) {
        // Running evaluate() at once puts the switch back to the last reading and disables it if
        // the service reports a change under way.
        m_radio.setWiFi(on);
        evaluate();
    });
    connect(m_bluetoothSwitch, &ToggleSwitch::clicked, this, [this](bool on) {
        m_radio.setBluetooth(on);
        evaluate();
    });
    connect(m_access, &QPushButton::clicked, this, [this] { m_radio.enableBluetoothAccess(); });
    for (const auto &[link, page] :
         { std::pair { bluetoothSettings, SystemSettings::Page::bluetooth },
           std::pair { notificationSettings, SystemSettings::Page::notifications } }) {
        // The page is captured by an initialiser because a structured binding cannot be captured
        // by name before C++20.
        connect(link, &LinkButton::clicked, this, [this, page = page] {
            // A failure to open is written straight to the error label, without going through the
            // radio service. It stays until the next evaluate(), which sets that label from the
            // service's own error.
            if (!m_settings.open(page)) {
                m_error->setText(SystemSettings::unopenedSentence());
                m_error->show();
            }
        });
    }
    connect(&m_radio, &RadioService::changed, this, &QuickTogglesPanel::evaluate);
    // Comes last because it touches the labels and switches made above, and gives them their first
    // state before any signal arrives.
    evaluate();
}

QString QuickTogglesPanel::statusLine(const QString &state, const QStringList &devices)
{
    // With no devices the state stands alone, without a trailing separator. A state of "On" with
    // Mouse and Keyboard gives "On · Mouse, Keyboard". Each name is clipped by itself, so a long
    // one does not swallow those after it.
    if (devices.isEmpty()) {
        return state;
    }
    QStringList names;
    for (const QString &device : devices) {
        names.append(DisplayText::clipped(device));
    }
    return state + u" · "_s + names.join(u", "_s);
}

void QuickTogglesPanel::showEvent(QShowEvent *event)
{
    // The panel opens on the last known state; the reading asked for here reaches it through the
    // changed signal.
    QWidget::showEvent(event);
    m_radio.refresh();
}

void QuickTogglesPanel::evaluate()
{
    // Three cases: no value hides the switch and shows "Unavailable", while true and false show
    // the switch in that position. The fallback to false only sets a switch that is hidden.
    const std::optional<bool> &wifi = m_radio.wifi();
    m_wifiUnavailable->setVisible(!wifi);
    m_wifiSwitch->setVisible(wifi.has_value());
    m_wifiSwitch->setChecked(wifi.value_or(false));
    m_wifiSwitch->setEnabled(!m_radio.isChanging());
    m_network->setText(m_radio.network());
    // An empty label is hidden, so it takes neither a line nor the column's spacing.
    m_network->setVisible(!m_radio.network().isEmpty());

    // The switch while the power can be set; otherwise the button, which reads Bluetooth again
    // (the status line says why it cannot be set).
    const bool canSet = m_radio.canSetBluetooth();
    m_bluetoothSwitch->setVisible(canSet);
    m_bluetoothSwitch->setChecked(m_radio.isBluetoothOn());
    m_access->setVisible(!canSet);
    m_status->setText(statusLine(m_radio.bluetooth(), m_radio.devices()));

    // The text is clipped for display, but whether it shows depends on the service's full error.
    // With no error the label is emptied and hidden.
    m_error->setText(DisplayText::clipped(m_radio.error()));
    m_error->setVisible(!m_radio.error().isEmpty());
}
