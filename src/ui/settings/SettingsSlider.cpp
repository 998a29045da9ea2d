#include "ui/settings/SettingsSlider.h"

#include "model/settings/SettingsMetrics.h"
#include "model/settings/SliderReadout.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/TabularLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

using SettingsMetrics::sliderSteps;

SettingsSlider::SettingsSlider(const QString &label, double minimum, double maximum, const QString &suffix,
                               QWidget *parent, Frames frames)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_suffix(suffix)
    , m_value(minimum)
    , m_slider(new QSlider(Qt::Horizontal, this))
    // The caption's own face beside a slider of fixed frames, the body's beside one of natural
    // widths; the digits of one width either way.
    , m_readout(new TabularLabel(
          QString(),
          frames == Frames::fixed
              ? Theme::font(Theme::NamedStyle::caption)
              : Theme::font(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard),
          this))
{
    QLabel *name = textLabel(label, Theme::TextSize::body, Theme::TextWeight::regular,
                             Theme::TextFace::standard, this);
    if (frames == Frames::fixed) {
        name->setFixedWidth(SettingsMetrics::sliderLabelWidth);
        m_readout->setFixedWidth(SettingsMetrics::sliderReadoutWidth);
        m_readout->setAlignment(Qt::AlignCenter);
    }
    m_slider->setRange(0, sliderSteps);
    m_slider->setAccessibleName(label);
    m_slider->setToolTip(label);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::defaultSpacing);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    layout->addWidget(m_slider, 1, Qt::AlignVCenter);
    layout->addWidget(m_readout, 0, Qt::AlignVCenter);

    // Tracking is on: a drag reports each step as the handle passes it.
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        const double moved = valueAt(step);
        showValue(moved);
        Q_EMIT valueMoved(moved);
    });
    // What was written during the drag may differ from where the handle stopped.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { setValue(m_value); });
    setValue(minimum);
}

void SettingsSlider::setValue(double value)
{
    showValue(value);
    if (m_slider->isSliderDown()) {
        return;
    }
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(stepOf(value));
}

void SettingsSlider::showValue(double value)
{
    m_value = value;
    m_readout->setText(SliderReadout::text(value, m_suffix));
}

double SettingsSlider::valueAt(int step) const
{
    const double value = m_minimum + (m_maximum - m_minimum) * step / sliderSteps;
    // The arithmetic leaves noise in the last digits (0.5297000000000001), which the
    // configuration would store as it is; a millionth is finer than any step.
    return std::round(value * 1e6) / 1e6;
}

int SettingsSlider::stepOf(double value) const
{
    const double span = m_maximum - m_minimum;
    if (!(span > 0) || std::isnan(value)) {
        return 0;
    }
    const double fraction = std::clamp((value - m_minimum) / span, 0.0, 1.0);
    return int(std::lround(fraction * sliderSteps));
}
