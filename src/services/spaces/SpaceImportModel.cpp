#include "services/spaces/SpaceImportModel.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

void SpaceImportModel::read(const QString &path)
{
    m_file = path;
    m_name.reset();
    m_error.clear();
    QFile file(path);
    if (QFileInfo(path).size() > maximumBytes) {
        m_error = QStringLiteral("This Space is too large to open.");
    } else if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("This Space could not be read: ") + file.errorString();
    } else {
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        if (object.value(QStringLiteral("format")) != QJsonValue(1) || !object.value(QStringLiteral("name")).isString()
            || !object.value(QStringLiteral("appearance")).isObject()
            || !object.value(QStringLiteral("widgets")).isArray()) {
            m_error = QStringLiteral("This file is not a Space Halvorn can open.");
        } else {
            m_name = object.value(QStringLiteral("name")).toString();
        }
    }
    Q_EMIT changed();
}
