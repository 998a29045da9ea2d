#pragma once

#include "model/common/BuildInfo.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class FilePicker;
class PermissionProbes;
struct DockConfiguration;

// The troubleshooting summary a user saves from the settings: built when the save panel is
// confirmed, from the configuration as it stands then, and written whole or not at all. Main
// thread only.
class DiagnosticsExport : public QObject
{
    Q_OBJECT

public:
    // configuration: the store's own. permissions: asked whether window control is granted; none
    // counts as not granted. build: where the version is read.
    DiagnosticsExport(const DockConfiguration &configuration, FilePicker *picker,
                      PermissionProbes *permissions, BuildInfo build, QObject *parent = nullptr);

    // Shows the save panel and returns at once; the summary is written once the user confirms.
    void exportDiagnostics();
    // The summary of this moment. Changes nothing and never fails.
    QCoro::Task<QJsonObject> sanitizedDiagnostics();

Q_SIGNALS:
    void failed(const QString &message);

private:
    QCoro::Task<> write(QString path);
    QCoro::Task<bool> accessibilityGranted() const;

    const DockConfiguration &m_configuration;
    FilePicker *m_picker;
    PermissionProbes *m_permissions;
    BuildInfo m_build;
};
