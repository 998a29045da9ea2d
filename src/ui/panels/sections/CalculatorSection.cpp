#include "ui/panels/sections/CalculatorSection.h"

#include "model/common/DomainError.h"
#include "model/tools/Arithmetic.h"
#include "ui/panels/sections/SectionKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The result line: a value too long for the panel (1e308 has 309 digits) ends in "…" on one
// line, since a number has no place to wrap; a sentence wraps. The whole value stays the
// label's text, for Copy and the screen reader.
class ResultLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void setElided(bool elided)
    {
        m_elided = elided;
        setWordWrap(!elided);
        // A cut value is copied whole with Copy, not picked out of what shows.
        setTextInteractionFlags(elided ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
        updateGeometry();
        update();
    }

    QSize minimumSizeHint() const override
    {
        return m_elided ? QSize(0, QLabel::minimumSizeHint().height()) : QLabel::minimumSizeHint();
    }
    QSize sizeHint() const override
    {
        return m_elided ? QSize(0, QLabel::sizeHint().height()) : QLabel::sizeHint();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!m_elided) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        const QRect box = contentsRect();
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }

private:
    bool m_elided = false;
};

} // namespace

CalculatorSection::CalculatorSection(WidgetPanel &, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(u"e.g. (128 + 32) / 4"_s);
    layout->addWidget(m_input);

    auto *buttons = new QHBoxLayout;
    auto *calculate = new ProminentButton(u"Calculate"_s, this);
    m_copy = new QPushButton(u"Copy"_s, this);
    buttons->addWidget(calculate);
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    layout->addLayout(buttons);

    m_result = new ResultLabel(this);
    m_result->setTextFormat(Qt::PlainText);
    m_result->setWordWrap(true);
    layout->addWidget(m_result);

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
        m_output = format(arithmetic.evaluate(), QLocale());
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
    if (m_output.isEmpty()) {
        static_cast<ResultLabel *>(m_result)->setElided(false);
        m_result->setText(u"Use + \u2212 \u00D7 \u00F7 and parentheses."_s);
        m_result->setFont(
            Theme::font(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
        m_result->setForegroundRole(QPalette::PlaceholderText);
    } else {
        static_cast<ResultLabel *>(m_result)->setElided(m_outputIsValue);
        m_result->setText(m_output);
        m_result->setFont(
            Theme::font(Theme::TextSize::largeTitle, Theme::TextWeight::medium, Theme::TextFace::numeric));
        m_result->setForegroundRole(QPalette::WindowText);
    }
}
