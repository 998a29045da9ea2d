#include "services/spaces/SpaceImportModel.h"

#include "model/common/DomainError.h"
#include "services/spaces/SpaceFileReader.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

namespace {

struct Outcome
{
    std::optional<QString> name;
    QString error;
};

Outcome check(const QString &path)
{
    QByteArray bytes;
    try {
        bytes = SpaceFileReader::read(path);
    } catch (const DomainError &failure) {
        return { std::nullopt, failure.message() };
    }
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (object.value(QStringLiteral("format")) != QJsonValue(1)
        || !object.value(QStringLiteral("name")).isString()
        || !object.value(QStringLiteral("appearance")).isObject()
        || !object.value(QStringLiteral("widgets")).isArray()) {
        return { std::nullopt, QStringLiteral("This file is not a Space Halvorn can open.") };
    }
    return { object.value(QStringLiteral("name")).toString(), QString() };
}

} // namespace

void SpaceImportModel::read(const QString &path)
{
    m_file = path;
    m_name.reset();
    m_error.clear();
    const quint64 generation = ++m_generation;
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation) {
            return;
        }
        const Outcome outcome = watcher->result();
        m_name = outcome.name;
        m_error = outcome.error;
        Q_EMIT changed();
    });
    watcher->setFuture(QtConcurrent::run([path] { return check(path); }));
    Q_EMIT changed();
}
