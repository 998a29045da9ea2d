#pragma once

#include <QByteArray>
#include <QString>

// The summary a user exports for troubleshooting: which version runs on which system with how
// many displays. It holds no credentials, content or account details.
namespace DiagnosticsSummary {

inline constexpr char suggestedName[] = "Halvorn-Diagnostics.json";

struct Facts
{
    QString version;
    QString platform;
    QString windowSystem;
    int displays = 0;
};

// Pretty-printed JSON with sorted keys.
QByteArray json(const Facts &facts);

} // namespace DiagnosticsSummary
