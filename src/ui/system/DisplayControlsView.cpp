/*
 * Lays out the brightness slider, the link to the display settings, the sleep button and an error
 * line, and keeps them in step with a DisplayControls of its own. What the user does goes to the
 * controls, their changed signal calls evaluate(), and evaluate() sets the widgets from what the
 * controls report. The slider and the link exclude each other: a brightness reading shows the
 * slider, its absence the link.
 */
#include "ui/system/DisplayControlsView.h"

#include "model/common/DisplayText.h"
#include "platform/SystemSettings.h"
#include "services/system/DisplayControls.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/system/LinkButton.h"
#include "ui/system/SymbolLabel.h"
#include "ui/theme/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

// The controls are a child of this view and are deleted with it. evaluate() comes last because it
// writes to the slider, the link and the error label made before it.
DisplayControlsView::DisplayControlsView(Backlight *backlight, SystemPower *power, SystemSettings *settings,
                                         QWidget *parent)
    : QWidget(parent)
    , m_controls(new DisplayControls(backlight, power, this))
    , m_settings(settings ? *settings : SystemSettings::system())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(u"sun.max.fill"_s, u"Brightness"_s, this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, sliderSteps);
    m_slider->setMaximumWidth(sliderWidth);
    m_slider->setAccessibleName(u"Brightness"_s);
    row->addWidget(m_slider);
    // The slider follows its label; without one, the link stands at the row's end.
    row->addStretch(1);
    m_settingsLink = new LinkButton(u"Display Settings"_s, this);
    m_settingsLink->setFont(
        Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    row->addWidget(m_settingsLink);
    layout->addLayout(row);

    m_sleep = new QPushButton(u"Sleep Computer"_s, this);
    layout->addWidget(m_sleep, 0, Qt::AlignLeft);

    m_error = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_error->setFont(Theme::font(Theme::NamedStyle::caption));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    // Moves by mouse, wheel or keyboard all arrive here; step 250 of 1000 is sent as 0.25.
    // evaluate() blocks this signal for the values it sets, or each reading would be written back
    // as a new brightness.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_controls->set(float(value) / float(sliderSteps)); });
    connect(m_settingsLink, &LinkButton::clicked, this, [this] {
        if (!m_settings.open(SystemSettings::Page::displays)) {
            // This sentence is not part of the controls' own error, so the next evaluate()
            // replaces or hides it.
            m_error->setText(SystemSettings::unopenedSentence());
            m_error->show();
        }
    });
    connect(m_sleep, &QPushButton::clicked, this, [this] { m_controls->sleep(); });
    connect(m_controls, &DisplayControls::changed, this, &DisplayControlsView::evaluate);
    evaluate();
}

DisplayControlsView::~DisplayControlsView() = default;

void DisplayControlsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The symbol takes the button's ink of the scheme the panel is shown in.
    const QColor ink = palette().color(QPalette::ButtonText);
    m_sleep->setIcon(QIcon(QPixmap::fromImage(SymbolCatalog::shared().render(u"moon.zzz.fill"_s, 64, ink))));
    m_controls->refresh();
}

void DisplayControlsView::evaluate()
{
    const std::optional<float> &brightness = m_controls->brightness();
    m_slider->setVisible(brightness.has_value());
    m_settingsLink->setVisible(!brightness);
    // The knob stays under the pointer while it is dragged; the reading catches up after.
    if (brightness && !m_slider->isSliderDown()) {
        const QSignalBlocker quiet(m_slider);
        // Rounded to the nearest step: a brightness of 0.4567 becomes 457.
        m_slider->setValue(int(std::lround(*brightness * sliderSteps)));
    }
    m_error->setText(DisplayText::clipped(m_controls->error()));
    m_error->setVisible(!m_controls->error().isEmpty());
}
