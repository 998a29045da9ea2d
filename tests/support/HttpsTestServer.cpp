/*
 * Runs a small HTTPS server on the loopback address inside the test process, with a self-signed
 * certificate that the process's default TLS configuration is made to trust. The constructor
 * obtains the certificate, configures the server and starts listening. accept() wires up each new
 * connection, and readFrom() gathers its bytes in m_pending until a request is whole, records it
 * and passes it to the handler, which writes to the socket itself. Without a certificate m_server
 * stays null, which isListening() and url() allow for.
 */
#include "support/HttpsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

namespace {

// The certificate and key every server of the process serves, made once with openssl. A client
// keeps its connections to a port for a while, trust included; a later server that gets the
// port of an earlier one must not then present a certificate that connection never trusted.
struct Identity
{
    // Removed with its files when the Identity is destroyed; as that is a static object,
    // certificateFile() names an existing file while tests run.
    QTemporaryDir folder;
    QSslCertificate certificate;
    QSslKey key;

    Identity()
    {
        const QString certificatePath = folder.filePath(QStringLiteral("server.pem"));
        const QString keyPath = folder.filePath(QStringLiteral("server.key"));
        QProcess openssl;
        // The key is left unencrypted so that QSslKey can read it without a passphrase, and the
        // address is entered as an alternative name because clients match an IP host against that.
        openssl.start(QStringLiteral("openssl"),
                      { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyPath, "-out", certificatePath });
        if (!openssl.waitForFinished(60'000) || openssl.exitCode() != 0) {
            // Certificate and key stay null, which the server's constructor checks for.
            return;
        }
        QFile certificateFile(certificatePath);
        QFile keyFile(keyPath);
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            return;
        }
        certificate = QSslCertificate(&certificateFile, QSsl::Pem);
        key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
    }
};

const Identity &identity()
{
    static const Identity made;
    return made;
}

} // namespace

HttpsTestServer::HttpsTestServer()
{
    const Identity &identity = ::identity();
    if (identity.certificate.isNull() || identity.key.isNull()) {
        return;
    }
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    // The default configuration is shared by the process, so only the first server adds the
    // certificate.
    if (!trusted.caCertificates().contains(identity.certificate)) {
        trusted.addCaCertificate(identity.certificate);
        QSslConfiguration::setDefaultConfiguration(trusted);
    }

    QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
    serving.setLocalCertificate(identity.certificate);
    serving.setPrivateKey(identity.key);
    serving.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server = new QSslServer(this);
    m_server->setSslConfiguration(serving);
    connect(m_server, &QSslServer::pendingConnectionAvailable, this, &HttpsTestServer::accept);
    connect(m_server, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket *socket) {
        // With two connections open both numbers are 2; when one ends, m_open falls to 1 and
        // m_mostOpen stays at 2.
        m_mostOpen = std::max(m_mostOpen, ++m_open);
        connect(socket, &QSslSocket::disconnected, this, [this] { --m_open; });
    });
    // No port is given, so the system picks a free one, which url() reads back.
    m_server->listen(QHostAddress::LocalHost);
}

HttpsTestServer::~HttpsTestServer() = default;

bool HttpsTestServer::isListening() const
{
    return m_server && m_server->isListening();
}

QUrl HttpsTestServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server ? m_server->serverPort() : 0);
    url.setPath(path);
    return url;
}

QString HttpsTestServer::certificateFile() const
{
    return identity().folder.filePath(QStringLiteral("server.pem"));
}

QByteArray HttpsTestServer::answer(int status, const QByteArray &body,
                                   const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // For status 200 and body "ok" this gives the status line "HTTP/1.1 200 Answer" and a
    // Content-Length of 2.
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\n";
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    text += "Connection: close\r\n";
    for (const auto &[name, value] : headers) {
        text += name + ": " + value + "\r\n";
    }
    return text + "\r\n" + body;
}

void HttpsTestServer::accept()
{
    while (m_server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        if (!socket) {
            continue;
        }
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // The pointer serves only as a key here. Removing it keeps a later socket at the same
        // address from inheriting old bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
        // Bytes that arrived before readyRead was connected might bring no further signal, so they
        // are read now.
        if (socket->bytesAvailable() > 0) {
            readFrom(socket);
        }
    }
}

void HttpsTestServer::readFrom(QSslSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // The headers may come in several pieces; what is there stays in m_pending until the next
    // readyRead.
    if (end < 0) {
        return;
    }
    Request request;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the length of the blank line's two line ends. With the headers ending at 100 and a
    // Content-Length of 5, the request is whole at 109 bytes.
    if (buffer.size() < end + 4 + length) {
        return;
    }
    request.body = buffer.mid(end + 4, length);
    // Emptied before the handler runs, so the next request on this connection starts afresh.
    buffer.clear();
    m_requests.append(request);
    if (m_handler) {
        m_handler(*socket, request);
    }
}
