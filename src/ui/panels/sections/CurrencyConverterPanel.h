#pragma once

#include "model/tools/CurrencyQuote.h"

#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class Clock;
class FittedAmount;
class LinkButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ServiceCall;
class Spinner;
class ToneLabel;

// Converts an amount between two currencies at the daily rate of the exchange-rate service,
// fetched only when asked for. Everything it knows lives in the view; nothing is saved.
class CurrencyConverterPanel : public QWidget
{
    Q_OBJECT

public:
    // The exchange-rate service's API and its web page.
    static QUrl defaultService();
    static QUrl serviceInformation();

    explicit CurrencyConverterPanel(QWidget *parent = nullptr);
    // A panel asking `service` for rates and timing its requests on `clock`.
    CurrencyConverterPanel(QUrl service, Clock &clock, QWidget *parent = nullptr);
    // A request in flight is cancelled without a message.
    ~CurrencyConverterPanel() override;

    QString base() const { return m_base; }
    QString quote() const { return m_quote; }
    QString amount() const { return m_amount; }
    const std::optional<CurrencyQuote> &result() const { return m_result; }
    const QString &error() const { return m_error; }
    bool isLoading() const { return m_loading; }

    // Editing the pair or the amount starts no request.
    void setBase(const QString &code);
    void setQuote(const QString &code);
    void setAmount(const QString &text);
    void swap();
    // "Get Current Rate": the rate of the pair shown, fetched unless both codes are one.
    void refresh();

    // The result lines as shown; empty while they are hidden.
    QString convertedText() const;
    QString rateText() const;
    FittedAmount *convertedLine() const { return m_converted; }
    // Shown while the rate is asked for.
    Spinner *spinner() const { return m_spinner; }
    LinkButton *sourceLink() const { return m_link; }

private:
    void finish();
    void evaluate();

    QUrl m_service;
    Clock &m_clock;
    QString m_base = QStringLiteral("USD");
    QString m_quote = QStringLiteral("EUR");
    QString m_amount = QStringLiteral("1");
    std::optional<CurrencyQuote> m_result;
    QString m_error;
    bool m_loading = false;
    std::unique_ptr<ServiceCall> m_job;
    // The pair the request in flight asks for.
    QString m_jobBase;
    QString m_jobQuote;

    QLineEdit *m_amountField;
    QComboBox *m_from;
    QComboBox *m_to;
    QPushButton *m_fetch;
    Spinner *m_spinner;
    FittedAmount *m_converted;
    QLabel *m_rate;
    ToneLabel *m_errorLine;
    LinkButton *m_link;
};
