#include "ui/system/AudioDevicesPanel.h"

#include "platform/SystemSettings.h"
#include "services/audio/AudioDevices.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/system/LinkButton.h"
#include "ui/system/SymbolLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel *deviceLine(QVBoxLayout &layout, const QString &symbol, const QString &title, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(symbol, title, parent));
    row->addStretch(1);
    QLabel *name = mutedLabel(QString(), parent);
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name);
    layout.addLayout(row);
    return name;
}

} // namespace

AudioDevicesPanel::AudioDevicesPanel(AudioDevices &devices, bool inputOnly, SystemSettings *settings,
                                     QWidget *parent)
    : QWidget(parent)
    , m_devices(devices)
    , m_settings(settings ? *settings : SystemSettings::system())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    if (!inputOnly) {
        m_output = deviceLine(*layout, u"speaker.wave.2.fill"_s, u"Output"_s, this);
    }
    m_input = deviceLine(*layout, u"mic.fill"_s, u"Input"_s, this);
    auto *link = new LinkButton(u"Sound Settings"_s, this);
    layout->addWidget(link, 0, Qt::AlignLeft);

    // Shown when the link cannot open the settings.
    auto *unopened
        = new ToneLabel(SystemSettings::unopenedSentence(), ThemeColor::hue(ThemeColor::Hue::orange), this);
    unopened->setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    unopened->setWordWrap(true);
    unopened->hide();
    layout->addWidget(unopened);
    connect(link, &LinkButton::clicked, this,
            [this, unopened] { unopened->setVisible(!m_settings.open(SystemSettings::Page::sound)); });
    connect(&m_devices, &AudioDevices::changed, this, &AudioDevicesPanel::evaluate);
    evaluate();
}

void AudioDevicesPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_devices.refresh();
}

void AudioDevicesPanel::evaluate()
{
    const auto name = [this](bool input) {
        const std::optional<AudioEndpoint> device = m_devices.current(input);
        return device && !device->name.isEmpty() ? device->name : u"No device"_s;
    };
    if (m_output) {
        m_output->setText(name(false));
    }
    m_input->setText(name(true));
}
