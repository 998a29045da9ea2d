/*
 * Fetches an exchange rate on request and applies it to the typed amount without asking again. The
 * setters change the panel's fields and call evaluate(), which brings the controls in line with
 * them. refresh() starts one ServiceCall for the chosen pair, and finish() takes its answer and
 * stores either a quote or an error. The converted amount is not stored: convertedText() works it
 * out from the quote, the pair and the amount each time, so typing updates it at once.
 */
#include "ui/panels/sections/CurrencyConverterPanel.h"

#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/common/UserLocale.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "services/connection/HTTPContract.h"
#include "services/connection/ServiceCall.h"
#include "services/connection/ServiceHosts.h"
#include "ui/panels/sections/FittedAmount.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/system/LinkButton.h"
#include "ui/theme/Spinner.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QComboBox *currencyPicker(QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->addItems(CurrencyQuote::codes());
    return picker;
}

} // namespace

QUrl CurrencyConverterPanel::defaultService()
{
    return QUrl(ServiceHosts().frankfurterAPI);
}

QUrl CurrencyConverterPanel::serviceInformation()
{
    return QUrl(u"https://frankfurter.dev"_s);
}

CurrencyConverterPanel::CurrencyConverterPanel(QWidget *parent)
    : CurrencyConverterPanel(defaultService(), Clock::system(), parent)
{
}

CurrencyConverterPanel::CurrencyConverterPanel(QUrl service, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_clock(clock)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_amountField = new QLineEdit(m_amount, this);
    m_amountField->setPlaceholderText(u"Amount"_s);
    layout->addWidget(m_amountField);

    auto *pair = new QHBoxLayout;
    pair->setSpacing(Theme::defaultSpacing);
    pair->addWidget(new QLabel(u"From"_s, this));
    m_from = currencyPicker(this);
    pair->addWidget(m_from, 1);
    auto *swapButton = new SymbolPushButton(u"arrow.left.arrow.right"_s, this);
    swapButton->setToolTip(u"Swap currencies"_s);
    swapButton->setAccessibleName(u"Swap currencies"_s);
    pair->addWidget(swapButton);
    pair->addWidget(new QLabel(u"To"_s, this));
    m_to = currencyPicker(this);
    pair->addWidget(m_to, 1);
    layout->addLayout(pair);

    m_fetch = new ProminentButton(u"Get Current Rate"_s, this);
    layout->addWidget(m_fetch, 0, Qt::AlignLeft);

    m_spinner = new Spinner(Spinner::Size::small, this);
    layout->addWidget(m_spinner, 0, Qt::AlignLeft);

    // A large amount has more digits than the panel is wide: it shrinks, breaks between groups of
    // digits, and is cut where it must be.
    m_converted = new FittedAmount(
        Theme::textFont(Theme::TextSize::largeTitle, Theme::TextWeight::semibold, Theme::TextFace::numeric),
        this);
    layout->addWidget(m_converted);
    m_rate = mutedLabel(QString(), this);
    m_rate->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(m_rate);

    m_errorLine = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_errorLine->setFont(Theme::font(Theme::NamedStyle::caption));
    m_errorLine->setWordWrap(true);
    layout->addWidget(m_errorLine);

    m_link = new LinkButton(u"Daily exchange rates by Frankfurter"_s, this);
    layout->addWidget(m_link, 0, Qt::AlignLeft);

    // Connected after the pickers are filled: adding the codes selects the first one, and that
    // change must not overwrite m_base and m_quote. The evaluate() at the end then puts those two
    // into the pickers.
    connect(m_amountField, &QLineEdit::textChanged, this, &CurrencyConverterPanel::setAmount);
    connect(m_from, &QComboBox::currentTextChanged, this, &CurrencyConverterPanel::setBase);
    connect(m_to, &QComboBox::currentTextChanged, this, &CurrencyConverterPanel::setQuote);
    connect(swapButton, &QPushButton::clicked, this, &CurrencyConverterPanel::swap);
    connect(m_fetch, &QPushButton::clicked, this, &CurrencyConverterPanel::refresh);
    connect(m_link, &LinkButton::clicked, this, [this] {
        if (!QDesktopServices::openUrl(serviceInformation())) {
            // A browser that did not open is reported on the same line as a failed rate request,
            // and the next refresh() clears it.
            m_error = WebBrowser::unopenedSentence();
            evaluate();
        }
    });
    evaluate();
}

// Defined here, where ServiceCall is a complete type, as destroying the call held by m_job
// requires.
CurrencyConverterPanel::~CurrencyConverterPanel() = default;

void CurrencyConverterPanel::setBase(const QString &code)
{
    if (m_base != code) {
        m_base = code;
        evaluate();
    }
}

void CurrencyConverterPanel::setQuote(const QString &code)
{
    if (m_quote != code) {
        m_quote = code;
        evaluate();
    }
}

void CurrencyConverterPanel::setAmount(const QString &text)
{
    // When evaluate() writes the field, its textChanged comes back here; the equal text ends the
    // round trip.
    if (m_amount != text) {
        m_amount = text;
        evaluate();
    }
}

// Both codes change before the single evaluate(). A quote for EUR to USD does not serve USD to
// EUR, so after such a swap the amount disappears until refresh() brings a rate for the new order.
void CurrencyConverterPanel::swap()
{
    const QString base = m_base;
    m_base = m_quote;
    m_quote = base;
    evaluate();
}

void CurrencyConverterPanel::refresh()
{
    if (m_job) {
        // A request given up for a newer one reports nothing.
        m_job.reset();
        // Reset here because the paths below that start no call do not touch it, and the button
        // would stay disabled.
        m_loading = false;
    }
    m_error.clear();
    // Equal currencies need no request: the quote is made on the spot.
    if (m_base == m_quote) {
        m_result = CurrencyQuote::same(m_base);
        evaluate();
        return;
    }
    // The pair is kept as it was asked for, since the pickers stay usable while the call runs.
    // finish() decodes the answer against this pair and compares it with the one then shown.
    m_jobBase = m_base;
    m_jobQuote = m_quote;
    QUrl address = m_service;
    // This replaces the path of the service's address, so m_service contributes its scheme, host
    // and port but no path prefix.
    address.setPath(CurrencyQuote::ratePath(m_jobBase, m_jobQuote));
    ProbeCounters::bump(Probe::networkRequest);
    try {
        const ServiceRequest request = HTTPContract::request(address, std::nullopt, std::nullopt, true, {});
        m_job = std::make_unique<ServiceCall>(request, m_clock);
        connect(m_job.get(), &ServiceCall::finished, this, &CurrencyConverterPanel::finish);
        m_loading = true;
    } catch (const DomainError &failure) {
        // No call exists in this case and m_loading is still false, so the button stays enabled
        // for another try.
        m_error = failure.message();
    }
    evaluate();
}

void CurrencyConverterPanel::finish()
{
    // The call is the sender: it goes once this signal has been delivered.
    ServiceCall *call = m_job.release();
    // m_job has given up ownership, so the event loop deletes the call later and `call` stays
    // usable for the rest of this method. Destroying it here would delete the sender in the middle
    // of its own signal.
    call->deleteLater();
    try {
        const QJsonValue answer = call->result();
        if (!answer.isObject()) {
            throw DomainError::invalid(u"The rate provider returned an invalid response."_s);
        }
        const CurrencyQuote quote = CurrencyQuote::decode(answer.toObject(), m_jobBase, m_jobQuote);
        // An answer for a pair no longer shown is dropped.
        if (m_base == m_jobBase && m_quote == m_jobQuote) {
            m_result = quote;
        }
    } catch (const DomainError &failure) {
        // m_result keeps its earlier quote, so an amount whose pair still fits that quote stays
        // shown beside the error.
        m_error = failure.message();
    }
    // Reached after a stored answer, a dropped one and a DomainError alike, so each of them stops
    // the spinner and enables the button again.
    m_loading = false;
    evaluate();
}

QString CurrencyConverterPanel::convertedText() const
{
    // The pair is compared at each reading. Choosing another currency therefore hides the amount,
    // and going back to the quoted pair shows it again without a request.
    if (!m_result || m_result->base != m_base || m_result->quote != m_quote) {
        return {};
    }
    const std::optional<double> amount = CurrencyQuote::amount(m_amount);
    // An amount of 10 at a rate of 1.1 gives 11. A product too large for a double becomes infinite
    // and gives an empty text, as does an amount that does not parse.
    if (!amount || !std::isfinite(*amount * m_result->rate)) {
        return {};
    }
    return CurrencyQuote::formatMoney(*amount * m_result->rate, m_quote,
                                      QString::fromLatin1(UserLocale::icuId(UserLocale::Category::monetary)));
}

QString CurrencyConverterPanel::rateText() const
{
    // A converted text that is not empty implies that m_result is set, so its date can be read.
    return convertedText().isEmpty() ? QString() : u"Rate as of "_s + m_result->date;
}

void CurrencyConverterPanel::evaluate()
{
    // Written when it differs, because setText() moves the cursor to the end, which would disturb
    // typing in the middle of the amount.
    if (m_amountField->text() != m_amount) {
        m_amountField->setText(m_amount);
    }
    // The blockers last to the end of the method and keep the two picker changes below from coming
    // back through setBase() and setQuote().
    const QSignalBlocker fromBlocker(m_from);
    const QSignalBlocker toBlocker(m_to);
    m_from->setCurrentText(m_base);
    m_to->setCurrentText(m_quote);
    m_fetch->setEnabled(!m_loading);
    m_spinner->setBusy(m_loading);
    const QString converted = convertedText();
    m_converted->setText(converted);
    m_converted->setVisible(!converted.isEmpty());
    m_rate->setText(rateText());
    m_rate->setVisible(!converted.isEmpty());
    m_errorLine->setText(DisplayText::clipped(m_error));
    m_errorLine->setVisible(!m_error.isEmpty());
}
