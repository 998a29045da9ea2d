#include "services/system/SystemTemperature.h"

SystemTemperature::SystemTemperature(QObject *parent)
    : QObject(parent)
{
}

void SystemTemperature::refresh() { }
