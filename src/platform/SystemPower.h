#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Putting this computer to sleep.
class SystemPower
{
public:
    virtual ~SystemPower() = default;

    // Asks for sleep at once; the refusal's sentence, empty once the request was taken.
    virtual QCoro::Task<QString> suspend() = 0;
};
