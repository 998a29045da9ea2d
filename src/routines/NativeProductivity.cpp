#include "routines/NativeProductivity.h"

NativeProductivity::NativeProductivity(QObject *parent)
    : QObject(parent)
{
}

void NativeProductivity::connectNotes()
{
    m_errors.insert(QStringLiteral("notes"), QStringLiteral("Notes are not available on this system yet."));
    Q_EMIT changed();
}

void NativeProductivity::connectMail()
{
    m_errors.insert(QStringLiteral("mail"), QStringLiteral("Mail is not available on this system yet."));
    Q_EMIT changed();
}
