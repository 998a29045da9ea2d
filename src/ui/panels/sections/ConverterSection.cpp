/*
 * Turns a typed amount into a result line whenever the amount, a unit or the locale changes. A
 * change of category goes through groupChosen(), which either refills the unit pickers and
 * converts once, or hides the unit controls and puts a new currency converter in their place.
 * convert() passes the field texts to result(), which parses, converts and formats, and gives
 * nothing on failure; convert() then shows either the result or the failure label.
 */
#include "ui/panels/sections/ConverterSection.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/common/UserLocale.h"
#include "model/tools/UnitConversion.h"
#include "ui/panels/sections/CurrencyConverterPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolImage.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int fractionDigits = 6;

QComboBox *unitBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

} // namespace

ConverterSection::ConverterSection(WidgetPanel &, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto *categoryRow = new QFormLayout;
    categoryRow->setContentsMargins(0, 0, 0, 0);
    categoryRow->setSpacing(Theme::defaultSpacing);
    m_group = new QComboBox(this);
    m_group->addItems(categories());
    m_group->setCurrentText(u"Length"_s);
    categoryRow->addRow(u"Category"_s, m_group);
    layout->addLayout(categoryRow);

    m_units = new QWidget(this);
    auto *units = new QVBoxLayout(m_units);
    units->setContentsMargins(0, 0, 0, 0);
    units->setSpacing(14);
    auto *valueRow = new QFormLayout;
    valueRow->setSpacing(Theme::defaultSpacing);
    m_amount = new QLineEdit(u"1"_s, m_units);
    valueRow->addRow(u"Value"_s, m_amount);
    units->addLayout(valueRow);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(Theme::defaultSpacing);
    m_from = unitBox(m_units);
    m_to = unitBox(m_units);
    pair->addWidget(new QLabel(u"From"_s, m_units));
    pair->addWidget(m_from);
    // A picture between the pickers, in the text's colour and size: nothing to press.
    auto *arrow = new SymbolImage(u"arrow.right"_s, Theme::pointSize(Theme::TextSize::body),
                                  ThemeColor::primary(), m_units);
    arrow->setObjectName(u"arrow"_s);
    pair->addWidget(arrow);
    pair->addWidget(new QLabel(u"To"_s, m_units));
    pair->addWidget(m_to);
    pair->addStretch(1);
    units->addLayout(pair);

    m_result = new QLabel(m_units);
    m_result->setTextFormat(Qt::PlainText);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setFont(
        Theme::textFont(Theme::TextSize::largeTitle, Theme::TextWeight::medium, Theme::TextFace::numeric));
    units->addWidget(m_result, 0, Qt::AlignHCenter);
    m_failure = new ToneLabel(u"Enter a number."_s, ThemeColor::hueText(ThemeColor::Hue::orange), m_units);
    units->addWidget(m_failure, 0, Qt::AlignHCenter);
    layout->addWidget(m_units);

    // The panel starts at metres to feet, which is not the pair a switch to Length gives.
    const QStringList length = UnitConversion::units(u"Length"_s);
    m_from->addItems(length);
    m_to->addItems(length);
    m_from->setCurrentText(u"m"_s);
    m_to->setCurrentText(u"ft"_s);
    convert();

    // Connected last: setting the category and filling the pickers above would otherwise run
    // groupChosen() and convert() while the section is half built.
    connect(m_group, &QComboBox::currentTextChanged, this, &ConverterSection::groupChosen);
    connect(m_amount, &QLineEdit::textChanged, this, &ConverterSection::convert);
    connect(m_from, &QComboBox::currentTextChanged, this, &ConverterSection::convert);
    connect(m_to, &QComboBox::currentTextChanged, this, &ConverterSection::convert);
}

QStringList ConverterSection::categories()
{
    QStringList names { QString(currency) };
    for (const UnitConversion::Group &group : UnitConversion::groups()) {
        names.append(group.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QString ConverterSection::format(double value, const QLocale &locale)
{
    // Rounded first, so that a value just below a whole number shows as that number.
    const double scale = std::pow(10.0, fractionDigits);
    // 2.9999999 scales to 2999999.9, rounds to 3000000 and comes back as 3. Values from 1e15 up
    // are left as they are; scaling a huge one, such as 1e305, would overflow to infinity.
    double rounded = std::abs(value) < 1e15 ? std::round(value * scale) / scale : value;
    if (rounded == 0) {
        rounded = 0; // no "-0"
    }
    QString text = locale.toString(rounded, 'f', fractionDigits);
    const QString point = locale.decimalPoint();
    // The text has six fraction digits here. Zeros are taken from its end, but not past the
    // decimal point, so 0.125000 becomes 0.125 while 1500 keeps its own zeros. When no fraction is
    // left, the point goes too. The zero's size is used because a locale's digit can take two
    // UTF-16 units.
    if (const qsizetype at = text.lastIndexOf(point); at >= 0) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero) && text.size() > at + point.size()) {
            text.chop(zero.size());
        }
        if (text.endsWith(point)) {
            text.chop(point.size());
        }
    }
    return text;
}

std::optional<QString> ConverterSection::result(const QString &amount, const QString &from, const QString &to,
                                                const QLocale &locale)
{
    // The amount is parsed without `locale`, which shapes the output alone.
    const std::optional<double> value = parseLocaleFreeNumber(amount);
    if (!value) {
        return std::nullopt;
    }
    try {
        return format(UnitConversion::convert(*value, from, to), locale) + u' ' + to;
    } catch (const DomainError &) {
        // Only one failure text is shown, whatever the conversion said.
        return std::nullopt;
    }
}

QString ConverterSection::resultText() const
{
    return showsFailure() ? m_failure->text() : m_result->text();
}

bool ConverterSection::showsFailure() const
{
    // isHidden() tells what convert() last set on the label itself. isVisible() would also be
    // false while the section is not on screen or m_units is hidden.
    return !m_failure->isHidden();
}

void ConverterSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The digits and separators of the result follow the locale, so the same amount has to be
    // formatted anew.
    if (event->type() == QEvent::LocaleChange) {
        convert();
    }
}

void ConverterSection::groupChosen()
{
    const QString group = m_group->currentText();
    const bool isCurrency = group == currency;
    m_units->setVisible(!isCurrency);
    if (isCurrency) {
        // A fresh converter each visit; it needs nothing from this section.
        m_currency = new CurrencyConverterPanel(this);
        layout()->addWidget(m_currency);
        m_currency->show();
        return;
    }
    if (m_currency) {
        // deleteLater() leaves the panel in place until the event loop runs, so it is hidden
        // first. The pointer is cleared at once, which keeps currencyPanel() in step with the
        // chosen category.
        m_currency->hide();
        m_currency->deleteLater();
        m_currency = nullptr;
    }
    const QStringList units = UnitConversion::units(group);
    {
        // Clearing and refilling change the current texts several times. Without the blockers
        // convert() would run on mixed pairs, such as an empty unit and one of the old group.
        // Their scope ends before the single convert() below.
        const QSignalBlocker quietFrom(m_from);
        const QSignalBlocker quietTo(m_to);
        m_from->clear();
        m_to->clear();
        m_from->addItems(units);
        m_to->addItems(units);
        m_from->setCurrentIndex(0);
        // The target starts at the second unit; a group with one unit has it on both sides.
        m_to->setCurrentIndex(units.size() > 1 ? 1 : 0);
    }
    convert();
}

void ConverterSection::convert()
{
    const std::optional<QString> line = result(m_amount->text(), m_from->currentText(), m_to->currentText(),
                                               UserLocale::of(UserLocale::Category::numeric));
    m_result->setVisible(line.has_value());
    m_failure->setVisible(!line.has_value());
    // Emptied on failure, so the hidden label keeps no earlier result.
    m_result->setText(line.value_or(QString()));
}
