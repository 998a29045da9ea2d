/*
 * Builds a column of controls over a shared BackgroundSounds and keeps the two in step. What the
 * user does goes one way: the handlers of the picker, the slider and the button call the sounds
 * and change no widget themselves. The way back is the changed signal, which runs evaluate() to
 * read the kind, volume, playing state and error again and write them to the widgets. The
 * constructor also calls evaluate() last, once every widget it writes to exists.
 */
#include "ui/audio/BackgroundSoundPanel.h"

#include "model/audio/SoundPreset.h"
#include "model/common/DisplayText.h"
#include "services/audio/BackgroundSounds.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolImage.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The slider counts whole steps while the volume is a fraction, so 250 steps mean 0.25. The range
// and both conversions use this one number and must go on sharing it.
constexpr int soundVolumeSteps = 1000;

// The row is returned without a parent layout and belongs to the layout the caller adds it to. The
// control alone has a stretch, so it takes the width the label leaves.
QHBoxLayout *labelledRow(const QString &label, QWidget *control, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::defaultSpacing);
    auto *name = new QLabel(label, parent);
    name->setBuddy(control);
    row->addWidget(name);
    row->addWidget(control, 1);
    return row;
}

} // namespace

// The sounds are held by reference, so they must outlive the panel.
BackgroundSoundPanel::BackgroundSoundPanel(WidgetPanel &panel, QWidget *parent)
    : BackgroundSoundPanel(panel.store().sounds(), parent)
{
}

BackgroundSoundPanel::BackgroundSoundPanel(BackgroundSounds &sounds, QWidget *parent)
    : QWidget(parent)
    , m_sounds(sounds)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The glyph at 44 points and no larger: the column's spacing counts from its ink.
    auto *symbol = new SymbolImage(u"waveform"_s, Theme::pointSize(Theme::TextSize::hero),
                                   ThemeColor::hue(ThemeColor::Hue::mint), this);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);

    // The picker and the slider each with its label beside it, two items of the column.
    m_picker = new QComboBox(this);
    m_picker->setAccessibleName(u"Sound"_s);
    for (const SoundPreset &preset : SoundPreset::all()) {
        // The id travels as the item's data; the pick handler and evaluate() match on it, never on
        // the name or the row.
        m_picker->addItem(preset.name, preset.id);
    }
    layout->addLayout(labelledRow(u"Sound"_s, m_picker, this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, soundVolumeSteps);
    m_slider->setAccessibleName(u"Volume"_s);
    layout->addLayout(labelledRow(u"Volume"_s, m_slider, this));

    m_play = new ProminentButton(QString(), this);
    layout->addWidget(m_play, 0, Qt::AlignHCenter);
    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    // Left to itself a label guesses the format, and an error that holds tags would be shown as
    // markup.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_error);
    QLabel *note = captionLabel(u"Plays the selected sound on this computer. Sound continues when this panel closes."_s, this);
    note->setAlignment(Qt::AlignHCenter);
    layout->addWidget(note);
    m_folderNote = captionLabel(folderSentence(m_sounds.folder()), this);
    m_folderNote->setTextFormat(Qt::PlainText);
    m_folderNote->setAlignment(Qt::AlignHCenter);
    m_folderNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_folderNote);

    // The picker reports a pick of the entry already chosen too; only a new sound restarts.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QString kind = m_picker->itemData(index).toString();
        if (kind == m_sounds.kind()) {
            return;
        }
        m_sounds.setKind(kind);
        // The kind is set first, so that this start takes up the new one. With nothing playing,
        // the pick only sets the kind and stays silent.
        if (m_sounds.isPlaying()) {
            m_sounds.start();
        }
    });
    // The cast comes before the division: as whole numbers 250 / 1000 would be 0.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_sounds.setVolume(float(value) / soundVolumeSteps); });
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_sounds.isPlaying()) {
            m_sounds.stop();
        } else {
            m_sounds.start();
        }
    });
    connect(&m_sounds, &BackgroundSounds::changed, this, &BackgroundSoundPanel::evaluate);
    evaluate();
}

// With the home folder /home/me, "/home/me/Sounds/" is first cleaned to "/home/me/Sounds" and then
// shown as "~/Sounds". The slash in the test keeps "/home/mel/Sounds" from matching, and also
// leaves the home folder itself written in full.
QString BackgroundSoundPanel::folderSentence(const QString &folder)
{
    QString shown = QDir::cleanPath(folder);
    const QString home = QDir::homePath();
    if (shown.startsWith(home + u'/')) {
        shown = u'~' + shown.mid(home.size());
    }
    return u"To hear a sound of your own instead, put a file named after the preset, such as "_s
        + u"Rain.ogg, in "_s + DisplayText::isolated(shown) + u". The whole file loops."_s;
}

void BackgroundSoundPanel::evaluate()
{
    {
        const QSignalBlocker blocker(m_picker);
        // A kind that is not in the list gives -1, which leaves the picker with no entry chosen.
        m_picker->setCurrentIndex(m_picker->findData(m_sounds.kind()));
    }
    // Rounded to the nearest step: 0.4567 becomes 457. A volume outside 0 to 1 ends at the nearer
    // end of the slider.
    const int step = int(std::lround(std::clamp(m_sounds.volume(), 0.0F, 1.0F) * soundVolumeSteps));
    // A handle the user is holding is left alone, so it doesn't jump under the pointer. The
    // signals are blocked because the rounded step would otherwise go back as a new volume, 0.457
    // in place of 0.4567.
    if (!m_slider->isSliderDown() && m_slider->value() != step) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(step);
    }
    m_play->setText(m_sounds.isPlaying() ? u"Stop Sound"_s : u"Play Sound"_s);
    m_error->setText(DisplayText::clipped(m_sounds.error()));
    m_error->setVisible(!m_sounds.error().isEmpty());
}
