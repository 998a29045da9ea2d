#include "ui/diagnostics/LibraryMessages.h"

#include <QLoggingCategory>
#include <QString>
#include <atomic>
#include <cstring>

namespace {

// Off unless asked for ("halvorn.ui.diagnostics.library.debug=true" in QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcLibrary, "halvorn.ui.diagnostics.library", QtInfoMsg)

// Where the program's own lines go on; read by messages of any thread.
std::atomic<QtMessageHandler> ownLines = nullptr;

bool isOwn(const QMessageLogContext &context)
{
    return context.category && std::strncmp(context.category, "halvorn.", 8) == 0;
}

void route(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QtMessageHandler next = ownLines.load();
    if (!next) {
        return;
    }
    if (isOwn(context) || type == QtFatalMsg) {
        next(type, context, message);
        return;
    }
    // Handed on directly: a message logged from inside the handler would be printed raw.
    if (lcLibrary().isDebugEnabled()) {
        const QMessageLogContext moved(context.file, context.line, context.function,
                                       lcLibrary().categoryName());
        next(QtDebugMsg, moved, message);
    }
}

} // namespace

LibraryMessages::LibraryMessages()
    : m_previous(qInstallMessageHandler(nullptr))
{
    ownLines.store(m_previous);
    qInstallMessageHandler(route);
}

LibraryMessages::~LibraryMessages()
{
    qInstallMessageHandler(m_previous);
    ownLines.store(nullptr);
}
