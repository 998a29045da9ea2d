#include "services/windows/WindowReservationJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

WindowReservationJournal::WindowReservationJournal(QString file)
    : m_file(std::move(file))
{
    load();
}

void WindowReservationJournal::load()
{
    // A missing file is an empty, healthy journal.
    if (!QFileInfo::exists(m_file)) {
        return;
    }

    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return;
    }
    // Read one byte past the limit, so a file that grows while being read is still caught
    // without reading all of it.
    const QByteArray bytes = file.read(maximumFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        return;
    }
    if (bytes.size() > maximumFileSize) {
        m_error = QStringLiteral("Window recovery journal is too large.");
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    bool decoded = parseError.error == QJsonParseError::NoError && document.isArray();
    const QJsonArray records = document.array();
    for (const QJsonValue &record : records) {
        decoded = decoded && record.isObject();
    }
    if (!decoded) {
        m_error = QStringLiteral("Window recovery journal could not be decoded.");
        return;
    }
    if (records.size() > maximumRecords) {
        m_error = QStringLiteral("Invalid window recovery journal.");
        return;
    }
    m_records = records;
}
