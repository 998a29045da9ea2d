#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The unit converter's table: eight groups of units, each but Temperature converted linearly
// through its base unit, Temperature by formula through degrees Celsius. Pure; any thread.
namespace UnitConversion {

struct Group
{
    QString name;
    QStringList units;
};

// The groups in the order the converter lists them, each with its units in order.
const QList<Group> &groups();
// The units of a group; empty for a name that is not a group.
QStringList units(const QString &group);

// The value in the target unit: multiplied by the source's factor first, then divided by the
// target's. Throws DomainError "Choose compatible units." for a value that is not finite, for
// two units that share no group and for a result beyond the range of a double.
double convert(double value, const QString &from, const QString &to);

} // namespace UnitConversion
