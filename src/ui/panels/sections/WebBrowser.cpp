/*
 * Passes a web address to the desktop and, if the desktop reports failure, puts a sentence saying
 * so into the store's error.
 */
#include "ui/panels/sections/WebBrowser.h"

#include "store/AppStore.h"

#include <QDesktopServices>
#include <QUrl>

namespace WebBrowser {

bool open(AppStore &store, const QUrl &address)
{
    if (QDesktopServices::openUrl(address)) {
        return true;
    }
    store.setError(unopenedSentence());
    return false;
}

QString unopenedSentence()
{
    return QStringLiteral(
        "Your desktop could not open this page; set a default web browser in its settings.");
}

} // namespace WebBrowser
