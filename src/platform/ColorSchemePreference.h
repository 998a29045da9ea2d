#pragma once

#include <QObject>
#include <QString>

// The two colour schemes every view can be drawn in.
enum class ColorScheme
{
    light,
    dark,
};

// "light" or "dark".
QString toString(ColorScheme scheme);

// The desktop's preferred colour scheme, followed while the program runs.
class ColorSchemePreference : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ColorScheme scheme() const = 0;

Q_SIGNALS:
    void changed();
};
