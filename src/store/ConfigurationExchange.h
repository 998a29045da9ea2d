#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QObject>
#include <QString>

class FilePicker;

// Exporting the configuration to a file and importing one through the file panels. Main thread
// only.
class ConfigurationExchange : public QObject
{
    Q_OBJECT

public:
    // configuration: the store's own, written as it stands when the save panel answers.
    ConfigurationExchange(const DockConfiguration &configuration, FilePicker *picker,
                          QObject *parent = nullptr);

    // Shows the open panel; a chosen JSON file arrives in imported() once it has been read and
    // validated off the main thread, or failed() says why not.
    void importConfiguration();
    // Shows the save panel and writes the configuration, without the clipboard history, to the
    // chosen file.
    void exportConfiguration();

Q_SIGNALS:
    void imported(const DockConfiguration &configuration);
    void failed(const QString &message);

private:
    const DockConfiguration &m_configuration;
    FilePicker *m_picker;
};
