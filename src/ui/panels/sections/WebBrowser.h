#pragma once

#include <QString>

class AppStore;
class QUrl;

// Web pages opened in the desktop's browser from the panels.
namespace WebBrowser {

// Hands the address to the desktop's browser; where the desktop has none to hand it to, the
// store's error says so, since the click would otherwise seem lost. Whether it was handed on.
bool open(AppStore &store, const QUrl &address);
QString unopenedSentence();

} // namespace WebBrowser
