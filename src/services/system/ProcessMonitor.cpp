#include "services/system/ProcessMonitor.h"

ProcessMonitor::ProcessMonitor(QObject *parent)
    : QObject(parent)
    , m_message(QStringLiteral("Sampling processes…"))
{
}

void ProcessMonitor::refresh() { }
