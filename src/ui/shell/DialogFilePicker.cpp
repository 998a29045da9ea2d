#include "ui/shell/DialogFilePicker.h"

#include "platform/files/DesktopEntry.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>
#include <utility>

DialogFilePicker::DialogFilePicker(QWidget *parent)
    : m_parent(parent)
{
}

DialogFilePicker::~DialogFilePicker()
{
    qDeleteAll(dialogs());
}

QList<QFileDialog *> DialogFilePicker::dialogs() const
{
    QList<QFileDialog *> open;
    for (const QPointer<QFileDialog> &dialog : m_dialogs) {
        if (dialog) {
            open.append(dialog);
        }
    }
    return open;
}

QFileDialog *DialogFilePicker::dialog() const
{
    const QList<QFileDialog *> open = dialogs();
    return open.isEmpty() ? nullptr : open.last();
}

void DialogFilePicker::pick(const Request &request, std::function<void(const QStringList &)> chosen)
{
    m_dialogs.removeAll(nullptr);
    auto *dialog = new QFileDialog(m_parent);
    m_dialogs.append(dialog);
    // The chooser travels with its own panel, so each panel answers only its own request.
    QObject::connect(dialog, &QFileDialog::accepted, dialog,
                     [dialog, chosen = std::move(chosen)] { chosen(dialog->selectedFiles()); });
    QObject::connect(dialog, &QFileDialog::finished, dialog, &QObject::deleteLater);

    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.save) {
        dialog->setFileMode(QFileDialog::AnyFile);
    } else if (request.directories) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.mimeTypes.isEmpty()) {
        dialog->setMimeTypeFilters(request.mimeTypes);
    } else if (request.applications) {
        dialog->setNameFilter(QStringLiteral("Applications (*.desktop)"));
        // The system's applications, where the user keeps few of their own.
        QStringList folders = DesktopEntry::applicationFolders();
        std::reverse(folders.begin(), folders.end());
        for (const QString &folder : std::as_const(folders)) {
            if (QFileInfo(folder).isDir()) {
                dialog->setDirectory(folder);
                break;
            }
        }
    } else {
        dialog->setNameFilter(QStringLiteral("All files (*)"));
    }
    // A name typed without a suffix gets the first type's.
    QString suffix;
    if (request.save && !request.mimeTypes.isEmpty()) {
        suffix = QMimeDatabase().mimeTypeForName(request.mimeTypes.first()).preferredSuffix();
    }
    dialog->setDefaultSuffix(suffix);
    if (request.save) {
        dialog->selectFile(request.suggestedName);
    }
    if (!request.prompt.isEmpty()) {
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    }
    if (!request.message.isEmpty()) {
        dialog->setWindowTitle(request.message);
    }
    if (!request.startFolder.isEmpty()) {
        dialog->setDirectory(request.startFolder);
    }
    dialog->open();
}
