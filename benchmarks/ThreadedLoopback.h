#pragma once

#include "support/HttpsTestServer.h"

#include <QObject>
#include <QSslSocket>
#include <QThread>
#include <functional>

// A loopback HTTPS server answering on a thread of its own, so that its TLS work is not counted
// as the measured client's.
struct ThreadedLoopback
{
    QThread thread;
    // Lives on the server's thread, so work handed to it runs there.
    QObject context;
    HttpsTestServer *server = nullptr;

    // `handler` is given the server (on its thread) with each request.
    explicit ThreadedLoopback(std::function<void(HttpsTestServer &, QSslSocket &, const HttpsTestServer::Request &)> handler)
    {
        context.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            &context,
            [this, handler = std::move(handler)] {
                server = new HttpsTestServer;
                server->setHandler([this, handler](QSslSocket &socket, const HttpsTestServer::Request &request) {
                    handler(*server, socket, request);
                });
            },
            Qt::BlockingQueuedConnection);
    }

    // Answers every request at once with the body's text and status 200.
    explicit ThreadedLoopback(std::function<QByteArray(const HttpsTestServer::Request &)> body)
        : ThreadedLoopback([body = std::move(body)](HttpsTestServer &, QSslSocket &socket,
                                                    const HttpsTestServer::Request &request) {
            socket.write(HttpsTestServer::answer(200, body(request)));
        })
    {
    }

    ~ThreadedLoopback()
    {
        QMetaObject::invokeMethod(
            &context, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    ThreadedLoopback(const ThreadedLoopback &) = delete;
    ThreadedLoopback &operator=(const ThreadedLoopback &) = delete;
};
