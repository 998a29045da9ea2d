#pragma once

#include <QString>

// The addresses of the web services that readers call, as scheme and host (and port). A widget's
// credential is stored under its service's API host, so these stay fixed once released; tests
// point them at a loopback server.
struct ServiceHosts
{
    QString githubAPI = QStringLiteral("https://api.github.com");
    QString githubWeb = QStringLiteral("https://github.com");
    QString linearAPI = QStringLiteral("https://api.linear.app");
    QString supabaseAPI = QStringLiteral("https://api.supabase.com");
    QString supabaseWeb = QStringLiteral("https://supabase.com");
    QString resendAPI = QStringLiteral("https://api.resend.com");
    QString resendWeb = QStringLiteral("https://resend.com");
    QString plausible = QStringLiteral("https://plausible.io");
    QString stripeAPI = QStringLiteral("https://api.stripe.com");
    QString stripeDashboard = QStringLiteral("https://dashboard.stripe.com");
    QString coinGeckoAPI = QStringLiteral("https://api.coingecko.com");
    // Exchange rates: the currency converter and the network check.
    QString frankfurterAPI = QStringLiteral("https://api.frankfurter.dev");
    QString geocoding = QStringLiteral("https://geocoding-api.open-meteo.com");
    QString forecast = QStringLiteral("https://api.open-meteo.com");
};
