#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class CurrencyConverterPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class ToneLabel;
class WidgetPanel;

// Converts a typed value live between two units of one group, or hands over to the currency
// converter. Its choices belong to the open panel and are never saved.
class ConverterSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView currency { "Currency" };

    explicit ConverterSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // The unit groups and "Currency", in plain text order.
    static QStringList categories();
    // The value in the locale's digits and separators with at most six fraction digits, no
    // trailing zeros and no decimal point for a whole number.
    static QString format(double value, const QLocale &locale);
    // The result line for a typed amount: the converted value and the target unit, or nothing
    // when the text is not a number or the conversion fails.
    static std::optional<QString> result(const QString &amount, const QString &from, const QString &to,
                                         const QLocale &locale);

    QComboBox *groupBox() const { return m_group; }
    QLineEdit *amountField() const { return m_amount; }
    QComboBox *fromBox() const { return m_from; }
    QComboBox *toBox() const { return m_to; }
    // Present only while "Currency" is chosen.
    CurrencyConverterPanel *currencyPanel() const { return m_currency; }
    // The converted value, or "Enter a number."
    QString resultText() const;
    bool showsFailure() const;
    QLabel *resultLabel() const { return m_result; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void groupChosen();
    void convert();

    QComboBox *m_group;
    QWidget *m_units;
    QLineEdit *m_amount;
    QComboBox *m_from;
    QComboBox *m_to;
    QLabel *m_result;
    ToneLabel *m_failure;
    CurrencyConverterPanel *m_currency = nullptr;
};
