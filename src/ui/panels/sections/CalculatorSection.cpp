#include "ui/panels/sections/CalculatorSection.h"

#include "model/common/DomainError.h"
#include "model/common/UserLocale.h"
#include "model/tools/Arithmetic.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CalculatorSection::CalculatorSection(WidgetPanel &, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);

    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(u"e.g. (128 + 32) / 4"_s);
    m_input->setAccessibleName(u"Expression"_s);
    layout->addWidget(m_input);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::defaultSpacing);
    auto *calculate = new ProminentButton(u"Calculate"_s, this);
    m_copy = new QPushButton(u"Copy"_s, this);
    buttons->addWidget(calculate);
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    layout->addLayout(buttons);

    // The hint and a sentence of what is wrong wrap; a value has no place to wrap (1e308 has 309
    // digits), so it sits on one line that scrolls while it is selected. Either can be selected
    // and copied from the line itself.
    m_result = new QLabel(this);
    m_result->setTextFormat(Qt::PlainText);
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_result);
    m_value = new QLineEdit(this);
    m_value->setReadOnly(true);
    m_value->setFrame(false);
    m_value->setFocusPolicy(Qt::ClickFocus);
    m_value->setAccessibleName(u"Result"_s);
    m_value->setFont(
        Theme::font(Theme::TextSize::largeTitle, Theme::TextWeight::medium, Theme::TextFace::numeric));
    QPalette clear = m_value->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_value->setPalette(clear);
    // A line edit keeps two points of its own before its text; the value starts where the
    // sentences do.
    m_value->setTextMargins(-2, 0, 0, 0);
    layout->addWidget(m_value);

    connect(m_input, &QLineEdit::returnPressed, this, &CalculatorSection::calculate);
    connect(calculate, &QPushButton::clicked, this, &CalculatorSection::calculate);
    connect(m_copy, &QPushButton::clicked, this, [this] { SectionKit::copy(m_output); });
    showOutput();
}

void CalculatorSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Typing goes into the field as soon as the panel opens, not to a button of its header:
    // the panel's window gives the keyboard to the widget that asked for it.
    m_input->setFocus(Qt::OtherFocusReason);
}

void CalculatorSection::calculate()
{
    try {
        Arithmetic arithmetic(m_input->text());
        m_output = format(arithmetic.evaluate(), UserLocale::of(UserLocale::Category::numeric));
        m_outputIsValue = true;
    } catch (const DomainError &error) {
        m_output = error.message();
        m_outputIsValue = false;
    }
    showOutput();
}

QString CalculatorSection::format(double value, const QLocale &locale)
{
    QString text = locale.toString(value, 'f', 10);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(locale.zeroDigit())) {
            text.chop(locale.zeroDigit().size());
        }
        if (text.endsWith(point)) {
            text.chop(point.size());
        }
    }
    // A value that rounds to zero is shown without a sign.
    if (text == locale.negativeSign() + locale.zeroDigit()) {
        text = locale.zeroDigit();
    }
    return text;
}

void CalculatorSection::showOutput()
{
    m_copy->setEnabled(!m_output.isEmpty());
    m_value->setVisible(m_outputIsValue && !m_output.isEmpty());
    m_result->setVisible(!m_value->isVisibleTo(this));
    if (m_value->isVisibleTo(this)) {
        m_value->setText(m_output);
        // The value's start shows first, not its end.
        m_value->setCursorPosition(0);
        m_result->clear();
        return;
    }
    m_value->clear();
    if (m_output.isEmpty()) {
        m_result->setText(u"Use + \u2212 \u00D7 \u00F7 and parentheses."_s);
        m_result->setFont(
            Theme::font(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    } else {
        m_result->setText(m_output);
        m_result->setFont(
            Theme::font(Theme::TextSize::largeTitle, Theme::TextWeight::medium, Theme::TextFace::numeric));
    }
}
