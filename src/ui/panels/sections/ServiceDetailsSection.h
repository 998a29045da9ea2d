#pragma once

#include "services/connection/OAuthProvider.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class ClaudeActivityConnect;
class GeminiHistoryConnect;
class LinkButton;
class OAuthConnectView;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ServiceDetailsView;
class SpacedText;
class Spinner;
class WidgetPanel;
struct DockWidget;

// A connected widget's panel: the sign-in its kind needs, the latest value the store fetched for
// it with its details, what the service reads and needs, and the ways to its settings, to a new
// reading and to the service's dashboard. Built afresh from the widget and the store's value on
// every change; the widget changes only through the store.
class ServiceDetailsSection : public QWidget
{
    Q_OBJECT

public:
    // The connection view a kind brings with it, shown first.
    enum class ConnectionView
    {
        none,
        dubShortener,
        claudeActivity,
        geminiHistory,
        oauth,
        perplexity,
    };

    explicit ServiceDetailsSection(WidgetPanel &panel, QWidget *parent = nullptr);

    static ConnectionView connectionView(const QString &kind);
    // Whether the kind signs in through the browser (Gmail, Dropbox, TikTok).
    static bool isOAuthKind(const QString &kind);
    // The sentence above the settings button; none once an address or a local reader is set, or
    // when the kind signs in through the browser.
    static std::optional<QString> explanation(const DockWidget &widget);
    // The settings button's label; none for the kinds that connect in their own view.
    static std::optional<QString> settingsLabel(const DockWidget &widget);
    // Whether the widget has a source to read again.
    static bool offersRefresh(const DockWidget &widget);
    // The dashboard to link to: the "dashboard" option, only when it is a secure web address
    // (HttpsAddress).
    static std::optional<QUrl> dashboard(const DockWidget &widget);

    // What the section shows now, top to bottom, one word per item: the connection view's
    // name, "signInProblem", "value", "explanation", "settings", "refresh", "dashboard".
    QStringList items() const { return m_items; }
    QLabel *valueLabel() const { return m_valueLabel; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *explanationLabel() const { return m_explanation; }
    QPushButton *settingsButton() const { return m_settings; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *signInButton() const { return m_signIn; }
    // Why the sign-in window could not be opened; present only then.
    QLabel *signInProblemLabel() const { return m_signInProblem; }
    LinkButton *dashboardLink() const { return m_dashboard; }
    // Present only while the value has numbers to chart and has not failed.
    QWidget *chart() const { return m_chart; }
    SpacedText *detailLabel() const { return m_detail; }
    QLabel *updatedLabel() const { return m_updated; }
    // Present only while the value is being read again.
    Spinner *spinner() const { return m_spinner; }
    // The browser sign-in form, for the kinds that sign in through the browser.
    OAuthConnectView *connectForm() const { return m_connect; }
    // The local connection views of the Claude activity and Gemini usage kinds.
    ClaudeActivityConnect *claudeConnect() const { return m_claudeConnect; }
    GeminiHistoryConnect *geminiConnect() const { return m_geminiConnect; }
    // The value's usage windows, figures and rows; present while the value has not failed.
    ServiceDetailsView *detailsView() const { return m_details; }

    // Puts the widget into its Perplexity session mode, where a refresh reads the session, and
    // opens the sign-in window.
    void signInToPerplexity();

private:
    void keepConnectForm(const DockWidget &widget);
    void keepLocalConnect(const DockWidget &widget);
    void evaluate();

    WidgetPanel &m_panel;
    QVBoxLayout *m_column;
    QStringList m_items;
    QLabel *m_valueLabel = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_explanation = nullptr;
    SpacedText *m_detail = nullptr;
    QLabel *m_updated = nullptr;
    Spinner *m_spinner = nullptr;
    QWidget *m_chart = nullptr;
    QPushButton *m_settings = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_signIn = nullptr;
    QLabel *m_signInProblem = nullptr;
    LinkButton *m_dashboard = nullptr;
    ServiceDetailsView *m_details = nullptr;
    QVBoxLayout *m_connectSlot;
    OAuthConnectView *m_connect = nullptr;
    std::optional<OAuthProvider> m_connectProvider;
    ClaudeActivityConnect *m_claudeConnect = nullptr;
    GeminiHistoryConnect *m_geminiConnect = nullptr;
};
