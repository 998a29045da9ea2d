/*
 * Builds, updates and paints one app's row. Clicks and slider moves go straight to the controller,
 * and the row takes the resulting volume and mute state back from it in updateVolume(). Whether
 * the app is controlled is shown only at construction, which sets the button's text, the second
 * line and the height, so a row whose app changes that state has to be replaced by a new one.
 */
#include "ui/audio/AppVolumeRow.h"

#include "model/common/DisplayText.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/audio/ApplicationAudio.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/TabularLabel.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Steps of the slider across 0...1: fine enough to pass for continuous.
constexpr int sliderSteps = 1000;
constexpr int padding = 10;
constexpr double cornerRadius = 10;

// The app's name on one line, cut with an ellipsis where the row is too narrow.
class NameLabel : public QLabel
{
public:
    NameLabel(const QString &name, QWidget *parent)
        : QLabel(parent)
        , m_name(DisplayText::clipped(name))
    {
        setTextFormat(Qt::PlainText);
        setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
        // With the width ignored, a long name cannot force the row wider; the label takes what the
        // layout leaves it, and the resize cuts the text to that.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(m_name);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from the full name, not from the text now shown, so letters come back when the row
        // grows.
        setText(fontMetrics().elidedText(m_name, Qt::ElideRight, contentsRect().width()));
    }

private:
    QString m_name;
};

} // namespace

AppVolumeRow::AppVolumeRow(ApplicationAudio &audio, const AudioProcessEntry &process, QWidget *parent)
    : QWidget(parent)
    , m_audio(audio)
    , m_process(process)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(Theme::defaultSpacing);
    m_name = new NameLabel(process.name, this);
    first->addWidget(m_name, 1);
    m_control = new QPushButton(this);
    m_control->setFixedHeight(22);
    first->addWidget(m_control);
    column->addLayout(first);

    // The second line is a widget of its own so that its mute button, slider and percentage can be
    // hidden together.
    m_second = new QWidget(this);
    auto *second = new QHBoxLayout(m_second);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(Theme::defaultSpacing);
    m_mute = new SymbolPushButton(u"speaker.wave.2.fill"_s, m_second);
    second->addWidget(m_mute);
    m_slider = new QSlider(Qt::Horizontal, m_second);
    m_slider->setRange(0, sliderSteps);
    m_slider->setAccessibleName(process.name + u" volume"_s);
    second->addWidget(m_slider, 1);
    // The row's own face, its digits of one width.
    m_percent = new TabularLabel(
        QString(), Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard),
        m_second);
    m_percent->setFixedWidth(38);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    second->addWidget(m_percent);
    m_second->setFixedHeight(28);
    column->addWidget(m_second);

    // The state is asked for at the click, not remembered from construction, so the click acts on
    // what the controller holds then.
    connect(m_control, &QPushButton::clicked, this, [this] {
        if (isControlled()) {
            m_audio.stop(m_process.id);
        } else {
            m_audio.start(m_process);
        }
    });
    connect(m_mute, &QAbstractButton::clicked, this, [this] { m_audio.toggleMute(m_process.id); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // Only the user's moves: the controller's own values are shown with signals blocked.
        m_audio.setVolume(m_process.id, double(value) / sliderSteps);
    });

    // The height is fixed to match the lines shown. The list reckons its own height from the same
    // two cases, so both must change together.
    const bool controlled = isControlled();
    m_control->setText(controlled ? u"Stop"_s : u"Enable"_s);
    m_control->setAccessibleName((controlled ? u"Stop controlling "_s : u"Enable volume for "_s) + process.name);
    m_second->setVisible(controlled);
    setFixedHeight(controlled ? controlledHeight : plainHeight);
    updateVolume();
}

bool AppVolumeRow::isControlled() const
{
    return m_audio.volumes().contains(m_process.id);
}

void AppVolumeRow::updateVolume()
{
    // An app the controller holds no volume for counts as full volume.
    const double volume = m_audio.volumes().value(m_process.id, 1.0);
    const bool muted = m_audio.isMuted(m_process.id);
    const QString word = muted ? u"Unmute"_s : u"Mute"_s;
    m_mute->setSymbol(muted ? u"speaker.slash.fill"_s : u"speaker.wave.2.fill"_s);
    m_mute->setToolTip(word);
    m_mute->setAccessibleName(word + u' ' + m_process.name);
    // The slider rounds and stays within its range, while the label cuts the unclamped volume:
    // 0.4567 puts the slider at 457 and shows "45%".
    const int step = int(std::lround(std::clamp(volume, 0.0, 1.0) * sliderSteps));
    if (m_slider->value() != step) {
        // Without the blocker the slider would send its rounded step back as a new volume, 0.457
        // in place of 0.4567.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(step);
    }
    m_percent->setText(percent(volume));
}

QString AppVolumeRow::percent(double volume)
{
    return QString::asprintf("%lld%%", SectionKit::truncated(volume * 100));
}

void AppVolumeRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is resolved at each paint, so a changed light or dark scheme shows at the next
    // one.
    painter.setBrush(ThemeColor::tile().resolve(SectionKit::scheme(*this)));
    painter.drawPath(ContinuousCorners::roundedRect(QRectF(rect()), cornerRadius));
}
