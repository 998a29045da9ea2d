#include "ui/settings/SettingsAlert.h"

#include "model/common/DisplayText.h"
#include "store/AppStore.h"

#include <QMessageBox>
#include <QWidget>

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
    box->open();
}
