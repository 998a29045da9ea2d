#pragma once

#include "platform/FilePicker.h"

#include <QFileDialog>

// The open panel as a Qt file dialog, shown window-modal to `parent` when one is given. One
// panel at a time: a new request closes a panel still open, whose chooser is then never
// called.
class DialogFilePicker : public FilePicker
{
public:
    explicit DialogFilePicker(QWidget *parent = nullptr);

    void pick(const Request &request, std::function<void(const QStringList &)> chosen) override;

    // The panel, for tests that answer it.
    QFileDialog &dialog() { return m_dialog; }

private:
    QFileDialog m_dialog;
    std::function<void(const QStringList &)> m_chosen;
};
