#include "ui/shell/DialogFilePicker.h"

#include "platform/files/DesktopEntry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <algorithm>
#include <utility>

namespace {

// A panel that takes folders as well as files: confirming a chosen folder takes it, where the
// plain panel would step into it. Double-clicking a folder still opens it.
class FilesAndFoldersDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && std::all_of(chosen.cbegin(), chosen.cend(), [](const QString &path) {
                return QFileInfo::exists(path);
            })) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// The window a panel belongs to: the picker's own, or else the window the user is working in as
// the panel is asked for (a widget panel, the settings), which the panel then stands above and
// holds while it is open. A pop-up closes as the panel takes the keyboard: the window it hangs
// from holds the panel instead. A window closed a moment ago (a panel just answered) may still
// count as active, and would take the new panel with it as it goes.
QWidget *owner(QWidget *parent)
{
    if (parent) {
        return parent;
    }
    QWidget *window = QApplication::activeWindow();
    while (window && window->windowType() == Qt::Popup) {
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    }
    return window && window->isVisible() ? window : nullptr;
}

} // namespace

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
    const bool filesAndFolders = request.filesAndFolders && !request.save;
    QWidget *window = owner(m_parent);
    auto *dialog = filesAndFolders ? new FilesAndFoldersDialog(window) : new QFileDialog(window);
    // A window kept above the others (a widget panel, the command bar) would cover a panel that is
    // only above it among the ordinary windows.
    if (window && window->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    // The desktop's own panels choose files or folders, never both in one, and have no place for
    // a line of text: Qt's own panel does both. Set first, before anything the panel would hand
    // to a desktop panel.
    const bool messageInside = !request.title.isEmpty() && !request.message.isEmpty();
    if (filesAndFolders || messageInside) {
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    }
    m_dialogs.append(dialog);
    // The chooser travels with its own panel, so each panel answers only its own request.
    QObject::connect(dialog, &QFileDialog::accepted, dialog,
                     [dialog, chosen = std::move(chosen)] { chosen(dialog->selectedFiles()); });
    QObject::connect(dialog, &QFileDialog::finished, dialog, &QObject::deleteLater);

    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.save) {
        dialog->setFileMode(QFileDialog::AnyFile);
    } else if (filesAndFolders) {
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else if (request.directories) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.nameFilters.isEmpty()) {
        dialog->setNameFilters(request.nameFilters);
    } else if (!request.mimeTypes.isEmpty()) {
        dialog->setMimeTypeFilters(request.mimeTypes);
        // One filter for every type asked for comes first, or the panel would show the first
        // type's files alone.
        if (request.mimeTypes.size() > 1) {
            QStringList patterns;
            const QMimeDatabase types;
            for (const QString &type : request.mimeTypes) {
                patterns += types.mimeTypeForName(type).globPatterns();
            }
            QStringList filters = dialog->nameFilters();
            filters.prepend(QStringLiteral("All supported files (") + patterns.join(u' ') + u')');
            dialog->setNameFilters(filters);
            dialog->selectNameFilter(filters.first());
        }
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
    } else if (const QString offered = QFileInfo(request.suggestedName).suffix();
               request.save && !offered.isEmpty()) {
        // A save panel offers the suggested name's kind first, named as asked or as the desktop
        // knows it.
        const QMimeType known
            = QMimeDatabase().mimeTypeForFile(request.suggestedName, QMimeDatabase::MatchExtension);
        QString kind = request.kind;
        if (kind.isEmpty()) {
            kind = known.isDefault() ? offered.toUpper() + QStringLiteral(" files") : known.comment();
        }
        dialog->setNameFilters(
            { kind + QStringLiteral(" (*.") + offered + u')', QStringLiteral("All files (*)") });
    } else {
        dialog->setNameFilter(QStringLiteral("All files (*)"));
    }
    // The process's working folder means nothing to the user: panels start at home.
    if (request.startFolder.isEmpty() && !request.applications) {
        dialog->setDirectory(QDir::homePath());
    }
    // A name typed without a suffix gets the first type's.
    QString suffix;
    if (request.save && !request.mimeTypes.isEmpty()) {
        suffix = QMimeDatabase().mimeTypeForName(request.mimeTypes.first()).preferredSuffix();
    } else if (request.save) {
        suffix = QFileInfo(request.suggestedName).suffix();
    }
    dialog->setDefaultSuffix(suffix);
    if (request.save) {
        dialog->selectFile(request.suggestedName);
    }
    if (!request.prompt.isEmpty()) {
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    }
    if (!request.title.isEmpty()) {
        dialog->setWindowTitle(request.title);
    } else if (!request.message.isEmpty()) {
        dialog->setWindowTitle(request.message);
    }
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()); grid && messageInside) {
        // Below the name and the buttons, across the panel.
        auto *message = new QLabel(request.message, dialog);
        message->setObjectName(QStringLiteral("message"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (!request.startFolder.isEmpty()) {
        // A folder that is not there would leave the panel in the process's working folder.
        dialog->setDirectory(QFileInfo(request.startFolder).isDir() ? request.startFolder : QDir::homePath());
    }
    if (request.modal) {
        dialog->exec();
        return;
    }
    dialog->open();
}
