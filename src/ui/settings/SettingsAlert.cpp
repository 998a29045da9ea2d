#include "ui/settings/SettingsAlert.h"

#include "model/common/DisplayText.h"
#include "store/AppStore.h"

#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

SettingsAlert::SettingsAlert(AppStore &store, QWidget &host)
    : QObject(&host)
    , m_store(store)
    , m_host(host)
{
    connect(&m_store, &AppStore::errorChanged, this, &SettingsAlert::update);
}

QMessageBox *SettingsAlert::box() const
{
    return m_box;
}

void SettingsAlert::update()
{
    const std::optional<QString> &error = m_store.error();
    if (!error) {
        if (m_box) {
            // Cleared elsewhere: the alert has nothing left to say.
            QMessageBox *box = std::exchange(m_box, nullptr);
            box->close();
        }
        return;
    }
    const QString message = DisplayText::clipped(*error);
    if (m_box) {
        m_box->setText(message);
        return;
    }
    if (!m_host.isVisible()) {
        return;
    }
    // A child of the settings view, so it goes with the view that showed it.
    auto *box
        = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Halvorn"), message, QMessageBox::Ok, &m_host);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAccessibleName(QStringLiteral("Halvorn"));
    connect(box, &QDialog::finished, this, [this, box] {
        if (m_box != box) {
            return;
        }
        m_box = nullptr;
        m_store.setError(std::nullopt);
    });
    m_box = box;
    present();
}

void SettingsAlert::present()
{
    QWidget *window = m_host.window();
    QWindow *handle = window->windowHandle();
    if (!m_box || m_box->isVisible()) {
        return;
    }
    // Watched for as long as the alert lives: when the window comes forward again, its alert
    // comes with it.
    window->removeEventFilter(this);
    window->installEventFilter(this);
    if (!handle || !handle->isExposed()) {
        // Mapped before its window, the alert would have no window to stay above, and the window
        // would come up over it: it opens once the window is on screen.
        if (handle) {
            handle->removeEventFilter(this);
            handle->installEventFilter(this);
        }
        return;
    }
    m_box->open();
    m_box->raise();
    m_box->activateWindow();
}

bool SettingsAlert::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_box) {
        return false;
    }
    if (event->type() == QEvent::Expose && watched == m_host.window()->windowHandle()) {
        // After this event, once the window counts as exposed.
        QTimer::singleShot(0, this, &SettingsAlert::present);
    } else if (event->type() == QEvent::WindowActivate && watched == m_host.window() && m_box->isVisible()) {
        // The window cannot be used while its alert is open: the alert takes its place on top.
        QTimer::singleShot(0, m_box, [box = m_box] {
            box->raise();
            box->activateWindow();
        });
    }
    return false;
}
