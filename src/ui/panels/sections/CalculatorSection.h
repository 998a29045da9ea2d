#pragma once

#include <QLocale>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class WidgetPanel;

// Evaluates a typed arithmetic expression and shows the value for the user's locale, or the
// sentence of what is wrong with it; either can be copied.
class CalculatorSection : public QWidget
{
    Q_OBJECT

public:
    explicit CalculatorSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLineEdit *inputField() const { return m_input; }
    QString output() const { return m_output; }
    QPushButton *copyButton() const { return m_copy; }
    // The hint, or a sentence of what is wrong.
    QLabel *resultLabel() const { return m_result; }
    // A computed value.
    QLineEdit *valueField() const { return m_value; }

    // Evaluates the field into the output.
    void calculate();

    // A value for the locale: its separators, no needless fraction digits and at most ten.
    static QString format(double value, const QLocale &locale);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showOutput();

    QLineEdit *m_input;
    QPushButton *m_copy;
    QLabel *m_result;
    QLineEdit *m_value;
    QString m_output;
    // The output is a value, not a sentence of what is wrong.
    bool m_outputIsValue = false;
};
