#pragma once

#include "platform/FilePicker.h"

#include <QFileDialog>
#include <QList>
#include <QPointer>

// The open panel as a Qt file dialog, shown window-modal to `parent`'s window when one is given,
// else to the window active as it is asked for, and above it; run to its end for a modal request. A panel is
// built when one is asked for and goes away when it closes: a kept one would go on watching its folder.
// Panels are independent: several may be open at once, and each answers only its own request.
class DialogFilePicker : public FilePicker
{
public:
    explicit DialogFilePicker(QWidget *parent = nullptr);
    ~DialogFilePicker() override;
    DialogFilePicker(const DialogFilePicker &) = delete;
    DialogFilePicker &operator=(const DialogFilePicker &) = delete;

    void pick(const Request &request, std::function<void(const QStringList &)> chosen) override;

    // The panels still open, oldest first; for tests that answer them.
    QList<QFileDialog *> dialogs() const;
    // The panel last opened, while it is open.
    QFileDialog *dialog() const;

private:
    QWidget *m_parent;
    QList<QPointer<QFileDialog>> m_dialogs;
};
