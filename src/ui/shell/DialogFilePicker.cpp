#include "ui/shell/DialogFilePicker.h"

#include "platform/files/DesktopEntry.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>
#include <utility>

DialogFilePicker::DialogFilePicker(QWidget *parent)
    : m_dialog(parent)
{
    m_dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QObject::connect(&m_dialog, &QFileDialog::accepted, &m_dialog, [this] {
        // Taken first: the chooser may well open the next panel.
        const std::function<void(const QStringList &)> chosen = std::exchange(m_chosen, {});
        if (chosen) {
            chosen(m_dialog.selectedFiles());
        }
    });
    QObject::connect(&m_dialog, &QFileDialog::rejected, &m_dialog, [this] { m_chosen = {}; });
}

void DialogFilePicker::pick(const Request &request, std::function<void(const QStringList &)> chosen)
{
    if (m_dialog.isVisible()) {
        m_dialog.reject();
    }
    m_dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.save) {
        m_dialog.setFileMode(QFileDialog::AnyFile);
        m_dialog.setOption(QFileDialog::ShowDirsOnly, false);
    } else if (request.directories) {
        m_dialog.setFileMode(QFileDialog::Directory);
        m_dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        m_dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        m_dialog.setOption(QFileDialog::ShowDirsOnly, false);
    }
    if (!request.mimeTypes.isEmpty()) {
        m_dialog.setMimeTypeFilters(request.mimeTypes);
    } else if (request.applications) {
        m_dialog.setNameFilter(QStringLiteral("Applications (*.desktop)"));
        // The system's applications, where the user keeps few of their own.
        QStringList folders = DesktopEntry::applicationFolders();
        std::reverse(folders.begin(), folders.end());
        for (const QString &folder : std::as_const(folders)) {
            if (QFileInfo(folder).isDir()) {
                m_dialog.setDirectory(folder);
                break;
            }
        }
    } else {
        m_dialog.setNameFilter(QStringLiteral("All files (*)"));
    }
    // A name typed without a suffix gets the first type's.
    QString suffix;
    if (request.save && !request.mimeTypes.isEmpty()) {
        suffix = QMimeDatabase().mimeTypeForName(request.mimeTypes.first()).preferredSuffix();
    }
    m_dialog.setDefaultSuffix(suffix);
    if (request.save) {
        m_dialog.selectFile(request.suggestedName);
    }
    m_chosen = std::move(chosen);
    m_dialog.open();
}
