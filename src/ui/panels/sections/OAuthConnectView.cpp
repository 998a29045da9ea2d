/*
 * Puts a form over an OAuthSignIn, which holds the state of the sign-in and does the work. The
 * constructor hands it what it needs from outside (keychain, clock, browser, endpoints and access
 * to the stored widget), then wires the fields and buttons straight to its slots. Every change
 * comes back through its changed signal to showState, which sets the fields, buttons and status
 * line from it. Hiding the view while a sign-in is under way cancels it.
 */
#include "ui/panels/sections/OAuthConnectView.h"

#include "model/common/DisplayText.h"
#include "model/shell/WidgetPanelPlacement.h"
#include "platform/Clock.h"
#include "services/connection/OAuthSignIn.h"
#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Also the field's accessible name. The switch has no default, so that a compiler can warn when a
// new provider is left out.
QString oauthConnectPlaceholder(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::gmail:
        return u"Desktop OAuth client ID"_s;
    case OAuthProvider::dropbox:
        return u"Dropbox app key"_s;
    case OAuthProvider::tiktok:
        return u"TikTok client key"_s;
    }
    return {};
}

// Goes through the widgets of all profiles, not just one, and returns a copy of the first with the
// id, or nothing when the widget is no longer in the configuration.
std::optional<DockWidget> oauthConnectStoredWidget(const AppStore &store, const QUuid &id)
{
    for (const DockProfile &profile : store.config().profiles) {
        for (const DockWidget &widget : profile.widgets) {
            if (widget.id == id) {
                return widget;
            }
        }
    }
    return std::nullopt;
}

} // namespace

// The constructor for normal use: it gives only the way to open the browser, through the desktop,
// and leaves the clock and the endpoints at their defaults.
OAuthConnectView::OAuthConnectView(AppStore &store, const DockWidget &widget, OAuthProvider provider,
                                   QWidget *parent)
    : OAuthConnectView(store, widget, provider,
                       Reach { [](const QUrl &url) { return QDesktopServices::openUrl(url); } }, parent)
{
}

OAuthConnectView::OAuthConnectView(AppStore &store, const DockWidget &widget, OAuthProvider provider,
                                   Reach reach, QWidget *parent)
    : QWidget(parent)
{
    OAuthSignIn::Environment environment;
    environment.keychain = &store.keychain();
    // A Reach without a clock gets the system's.
    environment.clock = reach.clock ? reach.clock : &Clock::system();
    environment.openBrowser = std::move(reach.openBrowser);
    environment.endpoints = std::move(reach.endpoints);
    // The callbacks below hold this pointer, so the store has to outlive the sign-in, and with it
    // this view.
    AppStore *const held = &store;
    // Looks the widget up at each call instead of keeping the one passed in, which may be out of
    // date by the time the browser answers.
    environment.storedWidget = [held](const QUuid &id) { return oauthConnectStoredWidget(*held, id); };
    environment.apply = [held](const DockWidget &connected) {
        // Stored first, then refreshed, so that the refresh finds the connected widget in the
        // store.
        held->update(connected);
        held->refresh(connected);
    };
    // Takes only the widget's id. As a child of the view, it is destroyed with it.
    m_signIn = new OAuthSignIn(widget.id, provider, std::move(environment), this);

    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(9);
    rows->addWidget(
        textLabel(u"Connect "_s + OAuthProviders::displayName(provider), Theme::NamedStyle::headline, this));

    m_clientID = new QLineEdit(this);
    m_clientID->setPlaceholderText(oauthConnectPlaceholder(provider));
    // A screen reader names a field by what it asks for, as the placeholder shows it.
    m_clientID->setAccessibleName(m_clientID->placeholderText());
    // Each edit goes to the sign-in at once, so canConnect can follow the typing and a click on
    // Connect has nothing left to collect.
    connect(m_clientID, &QLineEdit::textChanged, m_signIn, &OAuthSignIn::setClientID);
    rows->addWidget(m_clientID);
    // Dropbox signs in with PKCE and has no secret field, which is why showState tests for the
    // field before using it.
    if (provider != OAuthProvider::dropbox) {
        m_clientSecret = new QLineEdit(this);
        m_clientSecret->setEchoMode(QLineEdit::Password);
        m_clientSecret->setPlaceholderText(provider == OAuthProvider::gmail ? u"Desktop OAuth client secret"_s
                                                                            : u"TikTok client secret"_s);
        m_clientSecret->setAccessibleName(m_clientSecret->placeholderText());
        connect(m_clientSecret, &QLineEdit::textChanged, m_signIn, &OAuthSignIn::setClientSecret);
        rows->addWidget(m_clientSecret);
    }

    QLabel *noteLabel = mutedLabel(note(provider), this);
    noteLabel->setFont(Theme::font(Theme::NamedStyle::caption));
    noteLabel->setWordWrap(true);
    // The whole note stays readable when the panel is short of room; the details list gives way.
    noteLabel->setMinimumHeight(noteLabel->heightForWidth(
        int(WidgetPanelPlacement::width - 2 * WidgetPanelPlacement::contentMargin)));
    rows->addWidget(noteLabel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::defaultSpacing);
    m_connect = new ProminentButton(u"Connect in Browser…"_s, this);
    connect(m_connect, &QPushButton::clicked, m_signIn, &OAuthSignIn::connectInBrowser);
    buttons->addWidget(m_connect);
    m_cancel = new QPushButton(u"Cancel"_s, this);
    connect(m_cancel, &QPushButton::clicked, m_signIn, &OAuthSignIn::cancel);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    rows->addLayout(buttons);

    m_status = mutedLabel(QString(), this);
    m_status->setFont(Theme::font(Theme::NamedStyle::caption));
    m_status->setWordWrap(true);
    rows->addWidget(m_status);

    connect(m_signIn, &OAuthSignIn::changed, this, &OAuthConnectView::showState);
    // The sign-in has sent no change yet; this first call hides Cancel and the empty status line.
    showState();
}

OAuthConnectView::~OAuthConnectView() = default;

// The redirect addresses are written out in the text, apart from reach.endpoints: a change to one
// does not carry over to the other.
QString OAuthConnectView::note(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::gmail:
        return u"Use an OAuth Desktop app from your Google Cloud project with Gmail API enabled. Credentials "
               u"remain in the keyring."_s;
    case OAuthProvider::dropbox:
        return u"Register http://127.0.0.1:43879/callback in your Dropbox app\u2019s redirect URIs and "
               u"enable "
               u"files.metadata.read. Sign-in uses PKCE."_s;
    case OAuthProvider::tiktok:
        return u"Use your TikTok Desktop Login Kit app with user.info.basic, user.info.profile and "
               u"user.info.stats. Register http://127.0.0.1:43880/callback as a redirect URI. The client "
               u"secret "
               u"and refresh token stay in the keyring."_s;
    }
    return {};
}

void OAuthConnectView::hideEvent(QHideEvent *event)
{
    // Leaving the screen abandons a sign-in in progress, as Cancel does.
    if (m_signIn->isConnecting()) {
        m_signIn->cancel();
    }
    QWidget::hideEvent(event);
}

void OAuthConnectView::showState()
{
    const bool connecting = m_signIn->isConnecting();
    // Locked while the browser is open, so that the form keeps showing the values the sign-in was
    // started with.
    m_clientID->setEnabled(!connecting);
    if (m_clientSecret) {
        m_clientSecret->setEnabled(!connecting);
        // The form empties the secret after a sign-in.
        if (m_clientSecret->text() != m_signIn->clientSecret()) {
            m_clientSecret->setText(m_signIn->clientSecret());
        }
    }
    m_connect->setText(connecting ? u"Waiting for browser…"_s : u"Connect in Browser…"_s);
    // Left to the sign-in to decide; the label alone depends on `connecting`.
    m_connect->setEnabled(m_signIn->canConnect());
    m_cancel->setVisible(connecting);
    m_status->setText(DisplayText::clipped(m_signIn->message()));
    m_status->setVisible(!m_signIn->message().isEmpty());
}
