#pragma once

#include <QString>
#include <QtGlobal>

// The C library's questions about a file by its path (statx, stat, lstat), counted when the main
// thread asks them about a file inside a folder: a test program that lists StatCalls.cpp among its
// sources counts every such call, Qt's included, from the first call to watch() on.
namespace StatCalls {

// Counts from now on the questions about what lies inside `folder`, and only those.
void watch(const QString &folder);
qint64 onMainThread();

} // namespace StatCalls
