#include "ui/panels/sections/ConverterSection.h"

#include "model/DomainError.h"
#include "model/LocaleFreeNumber.h"
#include "model/UnitConversion.h"
#include "ui/panels/sections/CalculatorSection.h"
#include "ui/panels/sections/CurrencyConverterPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ConverterSection::ConverterSection(WidgetPanel &, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    m_group = new QComboBox(this);
    for (const UnitConversion::Group &group : UnitConversion::groups()) {
        m_group->addItem(group.name);
    }
    m_amount = new QLineEdit(u"1"_s, this);
    m_from = new QComboBox(this);
    m_to = new QComboBox(this);
    form->addWidget(mutedLabel(u"Units"_s, this), 0, 0);
    form->addWidget(m_group, 0, 1, 1, 2);
    form->addWidget(mutedLabel(u"Amount"_s, this), 1, 0);
    form->addWidget(m_amount, 1, 1, 1, 2);
    form->addWidget(mutedLabel(u"From"_s, this), 2, 0);
    form->addWidget(m_from, 2, 1);
    form->addWidget(m_to, 2, 2);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(2, 1);
    layout->addLayout(form);

    m_result = new QLabel(this);
    m_result->setTextFormat(Qt::PlainText);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setFont(
        Theme::font(Theme::TextSize::largeTitle, Theme::TextWeight::medium, Theme::TextFace::numeric));
    layout->addWidget(m_result);
    m_message = new ToneLabel(QString(), ThemeColor::hue(ThemeColor::Hue::orange), this);
    m_message->setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    layout->addWidget(m_message);
    layout->addWidget(new CurrencyConverterPanel(this));

    m_group->setCurrentText(u"Length"_s);
    groupChosen();
    m_from->setCurrentText(u"m"_s);
    m_to->setCurrentText(u"ft"_s);
    convert();

    connect(m_group, &QComboBox::currentTextChanged, this, &ConverterSection::groupChosen);
    connect(m_amount, &QLineEdit::textChanged, this, &ConverterSection::convert);
    connect(m_from, &QComboBox::currentTextChanged, this, &ConverterSection::convert);
    connect(m_to, &QComboBox::currentTextChanged, this, &ConverterSection::convert);
}

QString ConverterSection::message() const
{
    return m_message->text();
}

void ConverterSection::groupChosen()
{
    const QStringList units = UnitConversion::units(m_group->currentText());
    const QSignalBlocker quietFrom(m_from);
    const QSignalBlocker quietTo(m_to);
    m_from->clear();
    m_to->clear();
    m_from->addItems(units);
    m_to->addItems(units);
    m_from->setCurrentIndex(0);
    m_to->setCurrentIndex(units.size() > 1 ? 1 : 0);
    convert();
}

void ConverterSection::convert()
{
    const std::optional<double> amount = parseLocaleFreeNumber(m_amount->text());
    if (!amount) {
        m_result->clear();
        m_message->setText(u"Enter a number."_s);
        return;
    }
    try {
        const double value = UnitConversion::convert(*amount, m_from->currentText(), m_to->currentText());
        m_result->setText(CalculatorSection::format(value, QLocale()) + u' ' + m_to->currentText());
        m_message->clear();
    } catch (const DomainError &error) {
        m_result->clear();
        m_message->setText(error.message());
    }
}
