/*
 * Shows the widget's stored colour as a swatch and as text, and lets the user replace or copy it.
 * The stored option is the one source: choose() opens the dialog, its colorSelected reaches
 * pick(), and pick() writes the text from hexText() to the store. The display is not touched
 * there; evaluate() reads the option back when the panel reports a change.
 */
#include "ui/panels/sections/ColorSection.h"

#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QColorDialog>
#include <QColorSpace>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString hexKey = WidgetOption::hex;
const QString defaultHex = u"#00A8FF"_s;

// The picker's button: a swatch of the current colour beside its title.
class SwatchButton : public QPushButton
{
public:
    SwatchButton(const QString &text, QWidget *parent)
        : QPushButton(text, parent)
    {
        setIconSize(QSize(16, 16));
    }

    void setSwatch(const QColor &color)
    {
        // 32 pixels a side at ratio 2 give the painter a 16 by 16 square. The rectangle below runs
        // from 0.5 to 15.5, so its one-unit outline ends on the edges at 0 and 16 and is not cut.
        QPixmap swatch(32, 32);
        swatch.setDevicePixelRatio(2);
        swatch.fill(Qt::transparent);
        QPainter painter(&swatch);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0, 0, 0, 60));
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 4, 4);
        painter.end();
        setIcon(QIcon(swatch));
    }
};

} // namespace

ColorSection::ColorSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);

    m_choose = new SwatchButton(u"Choose a color"_s, this);
    layout->addWidget(m_choose, 0, Qt::AlignLeft);

    m_hex = new QLabel(this);
    m_hex->setTextFormat(Qt::PlainText);
    m_hex->setFont(
        Theme::textFont(Theme::TextSize::largeTitle, Theme::TextWeight::bold, Theme::TextFace::mono));
    m_hex->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_hex);

    auto *copy = new QPushButton(u"Copy HEX"_s, this);
    layout->addWidget(copy, 0, Qt::AlignLeft);

    connect(m_choose, &QPushButton::clicked, this, &ColorSection::choose);
    connect(copy, &QPushButton::clicked, this, [this] { SectionKit::copy(hex()); });
    connect(&m_panel, &WidgetPanel::changed, this, &ColorSection::evaluate);
    evaluate();
}

QString ColorSection::hex() const
{
    return m_panel.widget().options.value(hexKey, defaultHex);
}

std::optional<QString> ColorSection::hexText(const QColor &color)
{
    if (!color.isValid()) {
        return std::nullopt;
    }
    const QColor srgb = color.toRgb();
    // Clamping comes before scaling, so a component outside 0 … 1 still gives two hex digits. The
    // fraction is cut, not rounded: 0.5 gives 127.5, then 127, written as 7F.
    const auto component
        = [](float value) { return int(std::trunc(std::clamp(double(value), 0.0, 1.0) * 255)); };
    return QString::asprintf("#%02X%02X%02X", component(srgb.redF()), component(srgb.greenF()),
                             component(srgb.blueF()));
}

void ColorSection::pick(const QColor &color)
{
    if (const std::optional<QString> text = hexText(color)) {
        m_panel.store().set(m_panel.id(), hexKey, *text);
    }
}

void ColorSection::evaluate()
{
    const QString stored = hex();
    m_hex->setText(stored);
    // The cast holds because the constructor makes m_choose a SwatchButton.
    static_cast<SwatchButton *>(m_choose)->setSwatch(ThemeColor::fromHex(stored));
}

void ColorSection::choose()
{
    // The dialog deletes itself on closing, which makes the QPointer null, and the next click
    // builds a new one. A dialog that still exists is reused, so colorSelected is connected once
    // per dialog.
    if (!m_dialog) {
        m_dialog = new QColorDialog(this);
        m_dialog->setWindowTitle(u"Choose a color"_s);
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_dialog, &QColorDialog::colorSelected, this, &ColorSection::pick);
    }
    m_dialog->setCurrentColor(ThemeColor::fromHex(hex()));
    m_dialog->open();
}
