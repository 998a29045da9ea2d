#include "ui/panels/sections/DubShortenerPanel.h"

#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ServiceThread.h"
#include "services/direct/DubLinkCreation.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/panels/sections/SectionKit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// How one creation ended: the link, or the message the panel shows.
struct DubOutcome
{
    QUrl link;
    QString failure;
};

// Anything else is no sentence of ours: the log keeps its words, the panel says what failed.
QString dubUnexpected(const std::exception &error)
{
    qCWarning(lcShell) << "A short link could not be created:" << error.what();
    return QStringLiteral("The short link could not be created.");
}

// Nothing thrown leaves the task: every failure becomes the message, with the advice appended.
// The request and its answer, which may be megabytes of JSON, are handled on the service thread;
// only the link comes back.
QCoro::Task<DubOutcome> dubOutcome(ServiceThread &thread, DockWidget connected, QJsonObject body,
                                   DirectContext context)
{
    DubOutcome outcome;
    try {
        QCoro::Task<QUrl> creating
            = thread.run([connected = std::move(connected), body = std::move(body), context] {
                  return DubLinkCreation::create(connected, body, context);
              });
        outcome.link = co_await creating;
        co_return outcome;
    } catch (const DomainError &error) {
        outcome.failure = error.message();
    } catch (const TaskCancelled &) {
        outcome.failure = QStringLiteral("The request was cancelled.");
    } catch (const std::exception &error) {
        outcome.failure = dubUnexpected(error);
    }
    outcome.failure += DubLinkCreation::interruptedAdvice;
    co_return outcome;
}

// The link as an address, escapes kept: decoded, "a%20b" would read and paste as "a b".
QString linkText(const QUrl &link)
{
    return link.toString(QUrl::FullyEncoded);
}

QLineEdit *dubField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    return field;
}

} // namespace

DubShortenerPanel::DubShortenerPanel(const DockWidget &widget, AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_widget(widget)
    , m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(textLabel(QStringLiteral("Create a short link"), Theme::NamedStyle::headline, this));
    m_destination = dubField(QStringLiteral("Destination URL"), this);
    m_domain = dubField(QStringLiteral("Domain (optional)"), this);
    m_key = dubField(QStringLiteral("Custom key (optional)"), this);
    for (QLineEdit *field : { m_destination, m_domain, m_key }) {
        layout->addWidget(field);
    }
    connect(m_destination, &QLineEdit::textChanged, this, &DubShortenerPanel::present);

    m_button = new QPushButton(this);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_button, &QPushButton::clicked, this, &DubShortenerPanel::create);

    m_linkRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_linkRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::defaultSpacing);
    m_link = new QLabel(m_linkRow);
    m_link->setTextFormat(Qt::PlainText);
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_link->setWordWrap(true);
    // At most two lines; a longer link is cut after the second.
    m_link->setMaximumHeight(m_link->fontMetrics().lineSpacing() * 2);
    m_link->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *copyButton = new QPushButton(QStringLiteral("Copy"), m_linkRow);
    connect(copyButton, &QPushButton::clicked, this, &DubShortenerPanel::copyLink);
    row->addWidget(m_link, 1, Qt::AlignVCenter);
    row->addWidget(copyButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_linkRow);

    m_message = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_message->setWordWrap(true);
    m_message->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(m_message);
    present();
}

void DubShortenerPanel::create()
{
    DockWidget connected;
    QJsonObject body;
    try {
        body = DubLinkCreation::body(m_destination->text(), m_domain->text(), m_key->text());
        connected = DubLinkCreation::connected(m_widget, m_hosts);
    } catch (const DomainError &error) {
        m_error = error.message();
        present();
        return;
    }
    m_creating = true;
    m_result.reset();
    m_error.clear();
    present();

    DirectContext context;
    context.keychain = &m_store.keychain();
    context.hosts = m_hosts;
    // The store outlives every panel: a link created after the panel closed still refreshes its
    // widget, and a closed panel is simply not told.
    QPointer<DubShortenerPanel> panel(this);
    AppStore *store = &m_store;
    const DockWidget widget = m_widget;
    QCoro::connect(dubOutcome(store->remoteValues().serviceThread(), connected, body, context), store,
                   [panel, store, widget](const DubOutcome &outcome) {
                       if (outcome.failure.isEmpty()) {
                           store->refresh(widget);
                       }
                       if (panel) {
                           panel->finish(outcome.link, outcome.failure);
                       }
                   });
}

void DubShortenerPanel::finish(const QUrl &link, const QString &failure)
{
    m_creating = false;
    if (failure.isEmpty()) {
        m_result = link;
    }
    m_error = failure;
    present();
    Q_EMIT settled();
}

void DubShortenerPanel::copyLink()
{
    if (m_result) {
        SectionKit::copy(linkText(*m_result));
    }
}

void DubShortenerPanel::present()
{
    m_button->setText(m_creating ? QStringLiteral("Creating\u2026") : QStringLiteral("Create Link"));
    m_button->setEnabled(!m_creating && !m_destination->text().trimmed().isEmpty());
    m_linkRow->setVisible(m_result.has_value());
    m_link->setText(m_result ? linkText(*m_result) : QString());
    m_message->setVisible(!m_error.isEmpty());
    m_message->setText(DisplayText::clipped(m_error));
}
