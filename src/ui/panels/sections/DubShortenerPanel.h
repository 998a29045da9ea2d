#pragma once

#include "model/configuration/DockWidget.h"
#include "services/direct/DirectHosts.h"

#include <QUrl>
#include <QWidget>
#include <optional>

class AppStore;
class QLabel;
class QLineEdit;
class QPushButton;

// The form of a Dub short-link widget's panel: destination, domain and key, a button that
// creates the link, the created link with "Copy", and a message line. Its state lives only as
// long as the panel.
class DubShortenerPanel : public QWidget
{
    Q_OBJECT

public:
    DubShortenerPanel(const DockWidget &widget, AppStore &store, QWidget *parent = nullptr);

    void setWidget(const DockWidget &widget) { m_widget = widget; }
    // Where the short links are created; the service's own host unless a test says otherwise.
    void setHosts(const DirectHosts &hosts) { m_hosts = hosts; }

    bool isCreating() const { return m_creating; }
    std::optional<QUrl> result() const { return m_result; }
    QString error() const { return m_error; }

Q_SIGNALS:
    // The creation in flight ended, with a link or a message.
    void settled();

private:
    void create();
    void finish(const QUrl &link, const QString &failure);
    void copyLink();
    void present();

    DockWidget m_widget;
    AppStore &m_store;
    DirectHosts m_hosts;
    std::optional<QUrl> m_result;
    QString m_error;
    bool m_creating = false;

    QLineEdit *m_destination = nullptr;
    QLineEdit *m_domain = nullptr;
    QLineEdit *m_key = nullptr;
    QPushButton *m_button = nullptr;
    QWidget *m_linkRow = nullptr;
    QLabel *m_link = nullptr;
    QLabel *m_message = nullptr;
};
