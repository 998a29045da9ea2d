#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>
#include <functional>

class QSslServer;
class QSslSocket;

// A loopback HTTPS server for the tests of service requests. Its certificate is made for the
// test process with openssl, shared by every server of the process, and added to the process's
// default TLS configuration, so requests to 127.0.0.1 are verified like any other. Each request
// is handed to the handler, which writes the answer (or stalls) on the socket.
class HttpsTestServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };
    using Handler = std::function<void(QSslSocket &socket, const Request &request)>;

    HttpsTestServer();
    ~HttpsTestServer() override;

    // False when the certificate could not be made or nothing listens.
    bool isListening() const;
    QUrl url(const QString &path) const;
    // The server's certificate (PEM), for a client of another process to trust.
    QString certificateFile() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<Request> &requests() const { return m_requests; }
    // Connections open now and the most open at once, each counted from the start of its TLS
    // handshake to its end.
    int openConnections() const { return m_open; }
    int mostOpenConnections() const { return m_mostOpen; }

    // A complete HTTP/1.1 answer that closes the connection.
    static QByteArray answer(int status, const QByteArray &body,
                             const QList<QPair<QByteArray, QByteArray>> &headers = {});

private:
    void accept();
    void readFrom(QSslSocket *socket);

    QSslServer *m_server = nullptr;
    Handler m_handler;
    QList<Request> m_requests;
    QMap<QSslSocket *, QByteArray> m_pending;
    int m_open = 0;
    int m_mostOpen = 0;
};
