#include "services/system/RadioService.h"

RadioService::RadioService(QObject *parent)
    : QObject(parent)
    , m_bluetooth(QStringLiteral("Not connected"))
{
}
