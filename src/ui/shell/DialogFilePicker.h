#pragma once

#include "platform/FilePicker.h"

#include <QFileDialog>
#include <QPointer>

// The open panel as a Qt file dialog, shown window-modal to `parent` when one is given. A panel
// is built when one is asked for and goes away when it closes: a kept one would go on watching
// its folder. One panel at a time: a new request closes a panel still open, whose chooser is
// then never called.
class DialogFilePicker : public FilePicker
{
public:
    explicit DialogFilePicker(QWidget *parent = nullptr);
    ~DialogFilePicker() override;
    DialogFilePicker(const DialogFilePicker &) = delete;
    DialogFilePicker &operator=(const DialogFilePicker &) = delete;

    void pick(const Request &request, std::function<void(const QStringList &)> chosen) override;

    // The panel last opened, until it has gone away; for tests that answer it.
    QFileDialog *dialog() const { return m_dialog; }

private:
    QWidget *m_parent;
    QPointer<QFileDialog> m_dialog;
};
