/*
 * Shows the default output and input with their volume and mute state, and turns what the user
 * does into calls on the shared AudioDevices. A picker, slider or button calls the model, the
 * model's changed signal leads to evaluate(), and evaluate() sets the widgets from the model's
 * state. Values from the model are written with the widgets' signals blocked, so they do not come
 * back as commands of the user. The microphone form adds a level meter, whose own changed signal
 * leads to evaluateMeter(). Watching the devices is tied to visibility: showing starts it, hiding
 * or destruction ends it.
 */
#include "ui/system/AudioDevicesPanel.h"

#include "model/common/DisplayText.h"
#include "platform/SystemSettings.h"
#include "services/audio/AudioDevices.h"
#include "services/audio/MicrophoneAccess.h"
#include "services/audio/MicrophoneLevel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolImage.h"
#include "ui/theme/TabularLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Steps of a volume slider across 0...1: fine enough to pass for continuous.
constexpr int deviceVolumeSteps = 1000;

// Shared by the meters of all panels. It is made on the first call and kept until the program
// exits, so it does not go away with the panel that first asked for it.
MicrophoneAccess &microphoneAccess()
{
    static MicrophoneAccess access;
    return access;
}

// Starts empty and hidden, so it takes no room in the column until showError() gives it a text.
// Plain text keeps a message with angle brackets from being read as markup.
QLabel *orangeCaption(QWidget *parent)
{
    auto *label = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(Theme::NamedStyle::caption));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// An empty text hides the label, so a cleared error closes its gap in the layout too.
void showError(QLabel &label, const QString &text)
{
    label.setText(text);
    label.setVisible(!text.isEmpty());
}

} // namespace

// The sections, the two error labels and, in the microphone form, the bar and its button must
// exist before evaluate() and evaluateMeter() run at the end, as those write to them. The meter is
// a child of the panel and is deleted with it; the devices and the settings are kept by reference
// and must outlive it.
AudioDevicesPanel::AudioDevicesPanel(AudioDevices &devices, bool inputOnly, SystemSettings *settings,
                                     SoundMedia *media, QWidget *parent)
    : QWidget(parent)
    , m_devices(devices)
    , m_settings(settings ? *settings : SystemSettings::system())
    , m_meter(new MicrophoneLevel(microphoneAccess(), media, this))
{
    // Set before build(), which chooses its texts by this flag and copies it into the connections.
    m_output.input = false;
    m_input.input = true;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    if (!inputOnly) {
        build(m_output, *layout);
        // Drawn from the text colour, so it shows on the panel in either scheme.
        m_divider = new Divider(this);
        layout->addWidget(m_divider);
    }
    build(m_input, *layout);
    if (inputOnly) {
        m_levelBar = new QProgressBar(this);
        // The same steps as the volume sliders: a level of 0.25 stands at 250.
        m_levelBar->setRange(0, deviceVolumeSteps);
        m_levelBar->setTextVisible(false);
        m_levelBar->setFixedHeight(6);
        m_levelBar->setAccessibleName(u"Input level"_s);
        layout->addWidget(m_levelBar);
        m_meterButton = new QPushButton(this);
        layout->addWidget(m_meterButton, 0, Qt::AlignLeft);
        // The button's text is not changed here; evaluateMeter() sets it when the meter reports
        // its new state.
        connect(m_meterButton, &QPushButton::clicked, this, [this] {
            if (m_meter->isActive()) {
                m_meter->stop();
            } else {
                m_meter->start();
            }
        });
        layout->addWidget(
            captionLabel(u"The input meter uses the microphone while this panel is open. Audio is not saved."_s, this));
    }
    m_devicesError = orangeCaption(this);
    layout->addWidget(m_devicesError);
    m_meterError = orangeCaption(this);
    layout->addWidget(m_meterError);

    auto *settingsButton = new QPushButton(u"Sound Settings"_s, this);
    layout->addWidget(settingsButton, 0, Qt::AlignLeft);
    // Shown when the button cannot open the settings.
    auto *unopened = new ToneLabel(SystemSettings::unopenedSentence(),
                                   ThemeColor::hueText(ThemeColor::Hue::orange), this);
    unopened->setFont(Theme::font(Theme::NamedStyle::caption));
    unopened->setWordWrap(true);
    unopened->hide();
    layout->addWidget(unopened);
    // The sentence goes away again when a later click does open the settings.
    connect(settingsButton, &QPushButton::clicked, this,
            [this, unopened] { unopened->setVisible(!m_settings.open(SystemSettings::Page::sound)); });
    // evaluate() has two forms, and qOverload<>() picks the one without arguments.
    connect(&m_devices, &AudioDevices::changed, this, qOverload<>(&AudioDevicesPanel::evaluate));
    connect(m_meter, &MicrophoneLevel::changed, this, &AudioDevicesPanel::evaluateMeter);
    // Taken before the first evaluate(), so the input found at the start does not count as a new
    // microphone.
    m_shownInput = defaultInput();
    evaluate();
    evaluateMeter();
}

AudioDevicesPanel::~AudioDevicesPanel()
{
    // A panel deleted while shown hears no hide.
    stopWatching();
}

// Cuts and does not round: 0.759 gives "75%". Nothing is clamped here, unlike for the slider's
// position.
QString AudioDevicesPanel::percent(float volume)
{
    return QString::asprintf("%lld%%", SectionKit::truncated(double(volume) * 100));
}

// Adds one direction's widgets to the column from top to bottom. Which of them are visible is left
// to evaluate(Section &), so both directions share this code.
void AudioDevicesPanel::build(Section &section, QVBoxLayout &layout)
{
    const bool input = section.input;
    section.heading = new ToneLabel(input ? u"INPUT"_s : u"OUTPUT"_s, ThemeColor::muted(), this);
    section.heading->setFont(Theme::font(Theme::NamedStyle::caption, Theme::TextWeight::bold));
    layout.addWidget(section.heading);
    section.empty = textLabel(input ? u"No input device connected"_s : u"No output device connected"_s,
                              Theme::NamedStyle::caption, this);
    layout.addWidget(section.empty);

    // Hidden together, the row takes no room and no spacing in the column.
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(Theme::defaultSpacing);
    const QString pickerName = input ? u"Microphone"_s : u"Speakers"_s;
    section.pickerLabel = new QLabel(pickerName, this);
    section.picker = new QComboBox(this);
    section.pickerLabel->setBuddy(section.picker);
    section.picker->setAccessibleName(pickerName);
    pickerRow->addWidget(section.pickerLabel);
    pickerRow->addWidget(section.picker, 1);
    layout.addLayout(pickerRow);
    // activated comes when the user picks an entry, not when evaluate(Section &) sets the index,
    // so a refresh selects no device. The id was stored as the entry's data.
    connect(section.picker, &QComboBox::activated, this, [this, input](int index) {
        // The parameter of build() hides the method of the same name, hence the explicit this.
        const QComboBox *picker = this->section(input).picker;
        m_devices.select(picker->itemData(index).toUInt(), input);
    });

    section.volumeRow = new QWidget(this);
    auto *row = new QHBoxLayout(section.volumeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::defaultSpacing);
    // The glyph at the body size and no larger: the row's spacing counts from its ink.
    row->addWidget(new SymbolImage(input ? u"mic.fill"_s : u"speaker.wave.2.fill"_s,
                                   Theme::pointSize(Theme::TextSize::body), ThemeColor::primary(),
                                   section.volumeRow));
    section.slider = new QSlider(Qt::Horizontal, section.volumeRow);
    section.slider->setRange(0, deviceVolumeSteps);
    section.slider->setAccessibleName(input ? u"Input volume"_s : u"Output volume"_s);
    row->addWidget(section.slider, 1);
    // The caption's own face, its digits of one width.
    section.percent = new TabularLabel(QString(), Theme::font(Theme::NamedStyle::caption), section.volumeRow);
    // A fixed width keeps the slider's length steady while the text goes from "5%" to "100%".
    section.percent->setFixedWidth(36);
    section.percent->setAlignment(Qt::AlignCenter);
    row->addWidget(section.percent);
    layout.addWidget(section.volumeRow);
    // Every value the slider reports, while dragging too; the model's own values are shown
    // with signals blocked.
    connect(section.slider, &QSlider::valueChanged, this,
            [this, input](int value) { m_devices.setVolume(float(value) / deviceVolumeSteps, input); });

    section.hardwareNote = captionLabel(u"Use the device\u2019s hardware volume controls."_s, this);
    layout.addWidget(section.hardwareNote);

    section.mute = new QPushButton(this);
    layout.addWidget(section.mute, 0, Qt::AlignLeft);
    // The model decides whether this mutes or unmutes; the button's text is set in
    // evaluate(Section &).
    connect(section.mute, &QPushButton::clicked, this, [this, input] { m_devices.toggleMute(input); });
}

void AudioDevicesPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events can come twice without a hide between them; the flag keeps the second from
    // watching again.
    if (!m_watching) {
        m_watching = true;
        m_devices.watch();
    }
    m_shownInput = defaultInput();
    m_devices.refresh();
}

// Nothing starts the meter again on the next show: the user has to press the button once more.
void AudioDevicesPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_meter->stop();
    stopWatching();
}

// Called on hiding and again from the destructor. The flag makes the second call do nothing, so
// each watch() is matched by one unwatch().
void AudioDevicesPanel::stopWatching()
{
    if (m_watching) {
        m_watching = false;
        m_devices.unwatch();
    }
}

// Runs on each change the model signals and once from the constructor. It ends with
// evaluateMeter() because the meter's button depends on the list of inputs.
void AudioDevicesPanel::evaluate()
{
    // The microphone form never builds m_output, so its widgets stay null and must not be touched.
    if (m_output.heading) {
        evaluate(m_output);
    }
    evaluate(m_input);
    // A new default microphone ends the level of the old one. While the sound server is away no
    // input is listed: that is no new microphone, and the level comes back with the server. The
    // server numbers its devices afresh when it restarts, so they are told apart by name.
    const QString input = defaultInput();
    // When microphone A disappears, input is null and m_shownInput stays A. If A returns, the two
    // are equal and nothing happens; if B comes instead, the meter stops.
    if (!input.isNull() && input != m_shownInput) {
        m_shownInput = input;
        if (isVisible()) {
            m_meter->stop();
        }
    }
    showError(*m_devicesError, m_devices.error());
    evaluateMeter();
}

QString AudioDevicesPanel::defaultInput() const
{
    const std::optional<AudioEndpoint> input = m_devices.current(true);
    return input ? input->uid : QString();
}

// With no device listed, only the heading and the empty note show. With devices but no current
// one, the picker joins the heading. With a current one, the mute button shows too, and either the
// volume row or the hardware note, depending on whether the device reports a volume.
void AudioDevicesPanel::evaluate(Section &section)
{
    const QList<AudioEndpoint> &list = section.input ? m_devices.inputs() : m_devices.outputs();
    const quint32 selected = section.input ? m_devices.inputID() : m_devices.outputID();
    const std::optional<AudioEndpoint> current = m_devices.current(section.input);
    const bool listed = !list.isEmpty();
    section.empty->setVisible(!listed);
    section.pickerLabel->setVisible(listed);
    section.picker->setVisible(listed);
    {
        // Held only for this scope, which changes the entries and the index.
        const QSignalBlocker blocker(section.picker);
        // The entries are rebuilt only when an id or a name differs, so a mere change of volume
        // does not disturb a list the user has open. Names are compared as clipped, the form in
        // which they were added; a long raw name would differ every time.
        bool same = section.picker->count() == list.size();
        for (qsizetype i = 0; same && i < list.size(); ++i) {
            same = section.picker->itemData(int(i)).toUInt() == list[i].id
                && section.picker->itemText(int(i)) == DisplayText::clipped(list[i].name);
        }
        if (!same) {
            section.picker->clear();
            for (const AudioEndpoint &device : list) {
                section.picker->addItem(DisplayText::clipped(device.name), device.id);
            }
        }
        // An id that is not listed gives -1, and the picker then shows no entry.
        section.picker->setCurrentIndex(section.picker->findData(selected));
    }
    const bool withVolume = listed && current && current->volume;
    section.volumeRow->setVisible(withVolume);
    section.hardwareNote->setVisible(listed && current && !current->volume);
    section.mute->setVisible(listed && current.has_value());
    // Everything below reads the current device; the volume row and the mute button are hidden by
    // now.
    if (!current) {
        return;
    }
    if (withVolume) {
        section.slider->setEnabled(current->volumeWritable);
        // Rounded to the nearest step, so a step sent to the model as a fraction returns as the
        // same step: 750 goes out as 0.75 and comes back as 750. Cutting could land one step lower
        // for some values.
        const int step = int(std::lround(std::clamp(*current->volume, 0.0F, 1.0F) * deviceVolumeSteps));
        // A knob being dragged stays under the pointer, while the percentage below still follows
        // the model.
        if (!section.slider->isSliderDown() && section.slider->value() != step) {
            const QSignalBlocker blocker(section.slider);
            section.slider->setValue(step);
        }
        section.percent->setText(percent(*current->volume));
    }
    // A device counts as muted by its own flag or by a volume the model remembers for it. One
    // without a flag is judged by the second alone.
    const bool muted = current->muted.value_or(false) || m_devices.remembersVolume(*current);
    section.mute->setText(muted ? u"Unmute"_s : u"Mute"_s);
    section.mute->setAccessibleName((muted ? u"Unmute "_s : u"Mute "_s) + (section.input ? u"input"_s : u"output"_s));
    // One of the two being writable is enough, so a device with a writable volume but no writable
    // mute flag keeps its button enabled.
    section.mute->setEnabled(current->muteWritable || current->volumeWritable);
}

// Runs for changes of the meter and, through evaluate(), of the devices. The form with both
// directions has no button or bar, so there only the error is set.
void AudioDevicesPanel::evaluateMeter()
{
    if (m_meterButton) {
        m_meterButton->setText(m_meter->isActive() ? u"Stop Input Level"_s : u"Show Input Level\u2026"_s);
        m_meterButton->setEnabled(!m_devices.inputs().isEmpty());
        m_levelBar->setValue(int(std::lround(std::clamp(m_meter->level(), 0.0F, 1.0F) * deviceVolumeSteps)));
        // Resolved at each update, so the fill takes the mint of the scheme the bar is in at that
        // moment.
        QPalette palette = m_levelBar->palette();
        palette.setColor(QPalette::Highlight,
                         ThemeColor::hue(ThemeColor::Hue::mint).resolve(SectionKit::scheme(*m_levelBar)));
        m_levelBar->setPalette(palette);
    }
    showError(*m_meterError, m_meter->error());
}
