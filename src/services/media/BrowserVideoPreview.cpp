#include "services/media/BrowserVideoPreview.h"

BrowserVideoPreview::BrowserVideoPreview(QObject *parent)
    : QObject(parent)
{
}

void BrowserVideoPreview::setEnabled(bool enabled)
{
    m_enabled = enabled;
    Q_EMIT changed();
}

void BrowserVideoPreview::setError(const QString &error)
{
    m_error = error;
    Q_EMIT changed();
}

void BrowserVideoPreview::clear()
{
    if (m_image.isNull()) {
        return;
    }
    m_image = QImage();
    Q_EMIT changed();
}
