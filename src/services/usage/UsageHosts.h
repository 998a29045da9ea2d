#pragma once

#include <QString>

// The addresses of the AI tools' usage services, as scheme and host (and port). A widget's
// credential is stored under its usage service's host, so these stay fixed once released;
// tests point them at a loopback server.
struct UsageHosts
{
    QString claude = QStringLiteral("https://api.anthropic.com");
    QString openCode = QStringLiteral("https://opencode.ai");
    QString glm = QStringLiteral("https://api.z.ai");
    QString glmChina = QStringLiteral("https://open.bigmodel.cn");
    QString copilot = QStringLiteral("https://api.github.com");
    QString cursorWeb = QStringLiteral("https://cursor.com");
    QString cursorAPI = QStringLiteral("https://api.cursor.com");
    QString grok = QStringLiteral("https://cli-chat-proxy.grok.com");
};
