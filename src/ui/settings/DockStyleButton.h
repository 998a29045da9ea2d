#pragma once

#include "model/settings/SettingsChoices.h"

#include <QAbstractButton>

// One dock style of the Appearance section's grid: a preview of four swatches on the style's
// colours with its name under it, outlined in the accent colour (and checked for assistive
// technologies) while it is the chosen style.
class DockStyleButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DockStyleButton(SettingsChoices::DockStyle style, QWidget *parent = nullptr);

    const SettingsChoices::DockStyle &style() const { return m_style; }
    void setChosen(bool chosen) { setChecked(chosen); }
    bool isChosen() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A click asks for the style; whether the button is checked follows the configuration.
    void nextCheckState() override { }

private:
    SettingsChoices::DockStyle m_style;
};
