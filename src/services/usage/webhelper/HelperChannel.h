#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>

// The helper's end of its channel to the dock: one JSON object a line, read from standard input
// and written to standard output.
class HelperChannel : public QObject
{
    Q_OBJECT

public:
    explicit HelperChannel(QObject *parent = nullptr);

    void send(const QJsonObject &message);

Q_SIGNALS:
    void received(const QJsonObject &message);
    // The dock closed its end (or went away): nothing more will come, and nobody listens.
    void closed();

private:
    void readInput();
    void close();

    QSocketNotifier m_input;
    QByteArray m_buffer;
    bool m_closed = false;
};
