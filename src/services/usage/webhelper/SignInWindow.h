#pragma once

#include <QJsonObject>
#include <QWidget>

class QLabel;

// The one window in which the user signs in to Perplexity: a caption naming the service's host,
// the view of the session's page and the session's message under it. Closing it only hides it.
class SignInWindow : public QWidget
{
    Q_OBJECT

public:
    // `page` is the view that shows the session's page; the window takes it over.
    SignInWindow(const QString &host, QWidget *page, QWidget *parent = nullptr);

    // The line under the page.
    void setMessage(const QString &message);

    // Draws the window in the dock's colours (HelperColours); those that cannot be read stay.
    void follow(const QJsonObject &colours);

    // Shows the window, raised and active.
    void bringForward();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_message = nullptr;
    bool m_placed = false;
};
