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
    delete m_dialog;
}

void DialogFilePicker::pick(const Request &request, std::function<void(const QStringList &)> chosen)
{
    if (m_dialog && m_dialog->isVisible()) {
        m_dialog->reject();
    }
    auto *dialog = new QFileDialog(m_parent);
    m_dialog = dialog;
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
    dialog->open();
}
