// The web helper of the tests: the program's own, except that it trusts the certificate of the
// tests' loopback server, named in HALVORN_TEST_CERTIFICATE, and that one alone. The program's
// helper has no such switch and never accepts a certificate error.
#include "services/usage/webhelper/WebHelper.h"

#include <QFile>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

int main(int argc, char *argv[])
{
    return WebHelper::run(argc, argv, [](QWebEnginePage &page) {
        QFile file(qEnvironmentVariable("HALVORN_TEST_CERTIFICATE"));
        const QList<QSslCertificate> trusted = file.open(QIODevice::ReadOnly)
            ? QSslCertificate::fromData(file.readAll())
            : QList<QSslCertificate>();
        QObject::connect(&page, &QWebEnginePage::certificateError, &page,
                         [trusted](const QWebEngineCertificateError &error) {
                             QWebEngineCertificateError answer = error;
                             const QList<QSslCertificate> chain = error.certificateChain();
                             if (!trusted.isEmpty() && !chain.isEmpty()
                                 && chain.constFirst() == trusted.constFirst()) {
                                 answer.acceptCertificate();
                             } else {
                                 answer.rejectCertificate();
                             }
                         });
    });
}
