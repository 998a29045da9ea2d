#pragma once

#include <QtGlobal>

// QTextDocument::toPlainText, counted when the main thread calls it: a copy of a document's whole
// text, whose cost grows with the text. A test program that lists PlainTextCalls.cpp among its
// sources counts every such call, Qt's own included.
namespace PlainTextCalls {

qint64 onMainThread();

} // namespace PlainTextCalls
