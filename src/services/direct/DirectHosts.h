#pragma once

#include <QString>

// The addresses of the services that direct providers read, as scheme and host (and port). A
// widget's credential is stored under its service's API host, so these stay fixed once released;
// tests point them at a loopback server. Shopify and Home Assistant are read on the user's own
// host instead.
struct DirectHosts
{
    QString polar = QStringLiteral("https://api.polar.sh");
    QString dodoPayments = QStringLiteral("https://live.dodopayments.com");
    QString dub = QStringLiteral("https://api.dub.co");
    QString simpleAnalytics = QStringLiteral("https://simpleanalytics.com");
    QString dataFast = QStringLiteral("https://datafa.st");
    QString youTube = QStringLiteral("https://www.googleapis.com");
    QString x = QStringLiteral("https://api.x.com");
    QString tikTok = QStringLiteral("https://open.tiktokapis.com");
    QString gmail = QStringLiteral("https://gmail.googleapis.com");
    QString gmailWeb = QStringLiteral("https://mail.google.com");
    QString dropbox = QStringLiteral("https://api.dropboxapi.com");
    QString dropboxWeb = QStringLiteral("https://www.dropbox.com");
    QString twelveData = QStringLiteral("https://api.twelvedata.com");
};
