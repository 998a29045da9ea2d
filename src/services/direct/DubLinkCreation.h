#pragma once

#include "model/configuration/DockWidget.h"
#include "services/direct/DirectContext.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <qcoro/qcorotask.h>

// Creating a Dub short link from the short-link widget's form. Every refusal throws DomainError
// with the sentence the form shows.
namespace DubLinkCreation {

inline constexpr qsizetype destinationByteCap = 8192;
inline constexpr qsizetype domainCap = 253;
inline constexpr qsizetype keyCap = 190;

// Appended to every failure after the form's own checks: the link may exist even so.
inline constexpr QStringView interruptedAdvice {
    u" Check your Dub links before retrying if the request was interrupted."
};

// The request body from the form's three texts as typed.
QJsonObject body(const QString &destination, const QString &domain, const QString &key);

// The short link of a successful answer: https, with a host and no user name or password.
QUrl response(const QJsonValue &answer);

// The widget's connected form, once it is saved as a connected Dub widget.
DockWidget connected(const DockWidget &widget, const DirectHosts &hosts);

// Sends the body for the connected form with its stored API key and reads the short link;
// every failure passes unchanged (without the advice, which the caller adds).
QCoro::Task<QUrl> create(DockWidget connected, QJsonObject body, DirectContext context);

} // namespace DubLinkCreation
