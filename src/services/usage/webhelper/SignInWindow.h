#pragma once

#include <QWidget>

class PerplexitySession;
class QLabel;

// The one window in which the user signs in to Perplexity: a caption naming the service's host,
// the session's web view and the session's message under it. Closing it only hides it.
class SignInWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SignInWindow(PerplexitySession &session, QWidget *parent = nullptr);

    // Shows the window, raised and active.
    void bringForward();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    PerplexitySession &m_session;
    QLabel *m_message = nullptr;
    bool m_placed = false;
};
