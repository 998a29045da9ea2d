#include "ui/diagnostics/Chrome.h"

#include <QWidget>

namespace Chrome {

QList<Surface> surfaces()
{
    return {};
}

} // namespace Chrome
