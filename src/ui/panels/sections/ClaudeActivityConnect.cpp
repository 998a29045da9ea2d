/*
 * Connects a widget to Claude Code by writing hooks into a chosen settings.json, and takes them
 * out again. Both directions run through apply(): installing reaches it from the folder chooser's
 * callback, removing with the settings path kept in the widget's options. Those options are the
 * lasting record of the connection, and they decide whether the remove button shows. The hooks are
 * changed first and the options are saved only after that succeeded.
 */
#include "ui/panels/sections/ClaudeActivityConnect.h"

#include "model/common/AtomicFile.h"
#include "model/configuration/WidgetOption.h"
#include "platform/FilePicker.h"
#include "services/usage/ClaudeHooks.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// Why the activity folder could not be made, as the user can act on it.
QString folderFailure(int code)
{
    // The code is the errno value a PosixError carries. Causes with the same remedy share a
    // sentence: a read-only file system (EROFS) reads like missing permission, and a used-up quota
    // (EDQUOT) like a full disk.
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
        return u"The Claude activity folder could not be created. Check the permissions of Halvorn's data "
               u"folder."_s;
    case ENOSPC:
    case EDQUOT:
        return u"The disk is full; the Claude activity folder could not be created."_s;
    case ENOTDIR:
    case EEXIST:
        return u"The Claude activity folder could not be created: a file stands in its place."_s;
    default:
        return u"The Claude activity folder could not be created."_s;
    }
}

} // namespace

ClaudeActivityConnect::ClaudeActivityConnect(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(textLabel(u"Claude Code activity"_s, Theme::NamedStyle::headline, this));
    column->addWidget(captionLabel(u"Install local hooks to show thinking, tool use and permission "
                                   "requests. Halvorn records only a session identifier, state, tool name "
                                   "and time."_s,
                                   this));
    m_install = new ProminentButton(u"Install Activity Hooks\u2026"_s, this);
    connect(m_install, &QPushButton::clicked, this, &ClaudeActivityConnect::install);
    column->addWidget(m_install, 0, Qt::AlignLeft);
    m_remove = new QPushButton(u"Remove Halvorn Hooks"_s, this);
    connect(m_remove, &QPushButton::clicked, this, &ClaudeActivityConnect::remove);
    column->addWidget(m_remove, 0, Qt::AlignLeft);
    m_message = captionLabel(QString(), this);
    column->addWidget(m_message);
    connect(&m_panel, &WidgetPanel::changed, this, &ClaudeActivityConnect::showState);
    // Sets the first visibility of the remove button and hides the still empty message line, since
    // the signal comes only with a later change.
    showState();
}

QString ClaudeActivityConnect::message() const
{
    return m_message->text();
}

QString ClaudeActivityConnect::activityFolder() const
{
    // The same path is handed to the hooks and stored as the widget's history folder, so both
    // sides must take it from here.
    return QDir(m_panel.store().paths().configurationFolder()).filePath(u"ClaudeActivity"_s);
}

void ClaudeActivityConnect::install()
{
    FilePicker *picker = m_panel.store().environment().filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    request.directories = true;
    request.prompt = u"Install Hooks"_s;
    request.message
        = u"Choose your Claude configuration folder. Halvorn adds activity hooks to settings.json and "
          "saves a backup of existing settings."_s;
    request.startFolder = chooserFolder();
    // A panel closed meanwhile takes the choice with it: nothing is installed unseen.
    const QPointer<ClaudeActivityConnect> guard(this);
    picker->pick(request, [guard](const QStringList &chosen) {
        // An empty choice changes nothing. The user picks a folder, while apply() expects the path
        // of the settings file inside it.
        if (guard && !chosen.isEmpty()) {
            guard->apply(QDir(chosen.first()).filePath(u"settings.json"_s), false);
        }
    });
}

QString ClaudeActivityConnect::chooserFolder()
{
    // Claude Code's folder in the home folder, made for the chooser when missing (owner-only, as
    // its settings are): a chooser asked to start in a folder that is not there starts in the
    // program's working folder, where a confirmed choice would write the settings. Where it
    // cannot be made, the home folder.
    const QString home = QDir::homePath();
    const QString claude = QDir(home).filePath(u".claude"_s);
    // Without a home folder nothing is created, and the path is returned as it is.
    if (QFileInfo(home).isDir()) {
        try {
            AtomicFile::makeFolders(claude);
            return claude;
        } catch (const PosixError &failure) {
            qCWarning(lcShell) << "The Claude configuration folder could not be made:" << failure.what();
        }
    }
    return home;
}

void ClaudeActivityConnect::remove()
{
    // The path recorded at installation is used, so no chooser is needed. The button for this is
    // hidden while that option is missing or empty.
    apply(m_panel.widget().options.value(WidgetOption::claudeSettings), true);
}

void ClaudeActivityConnect::apply(const QString &settings, bool remove)
{
    // This is a copy: edits to its options take effect only through update(), so an early return
    // leaves the stored widget as it was.
    DockWidget widget = m_panel.widget();
    QString executable = QCoreApplication::applicationFilePath();
    if (executable.isEmpty()) {
        setMessage(u"The app executable could not be located."_s);
        return;
    }
    // The command the installation wrote, even when the program has moved since.
    if (remove && widget.options.contains(WidgetOption::claudeHookExecutable)) {
        executable = widget.options.value(WidgetOption::claudeHookExecutable);
    }
    const QString folder = activityFolder();
    try {
        // The last argument picks the direction: false adds the hooks, true takes them out. It
        // runs before any option is edited, so after a failure the options still describe the
        // state before the click.
        ClaudeActivity::install(settings, executable, folder, remove);
    } catch (const DomainError &error) {
        // A DomainError brings a sentence meant for the user, which is shown unchanged. The text
        // of any other exception goes to the log, and the user reads a general sentence.
        setMessage(error.message());
        return;
    } catch (const std::exception &error) {
        qCWarning(lcShell) << "Claude settings could not be changed:" << error.what();
        setMessage(u"Claude settings could not be changed; no settings were changed."_s);
        return;
    }
    if (remove) {
        // These are the four options an installation inserts, so the two lists must be kept in
        // step. With the settings path gone, showState() hides the remove button. The endpoint
        // dropped by an installation is not brought back.
        for (const QLatin1StringView key : { WidgetOption::claudeSettings, WidgetOption::claudeHookExecutable,
                                             WidgetOption::connectionMode, WidgetOption::historyDirectory }) {
            widget.options.remove(key);
        }
        setMessage(u"Halvorn\u2019s hooks were removed. Other hooks were preserved."_s);
        m_panel.operations().update(widget);
        return;
    }
    // The hooks make the folder themselves when they first write; one that cannot be made here
    // leaves them installed and the widget unconnected, and says why.
    try {
        // Mode 0700 lets only the owner list, enter or change the folder, which holds the session
        // records.
        AtomicFile::makeFolders(folder, 0700);
    } catch (const PosixError &error) {
        setMessage(folderFailure(error.code()));
        return;
    }
    // Kept so that a later removal passes the same executable path as this installation, see the
    // top of this method.
    widget.options.insert(WidgetOption::claudeHookExecutable, executable);
    widget.options.insert(WidgetOption::claudeSettings, settings);
    widget.options.insert(WidgetOption::connectionMode, ConnectionMode::claudeActivity);
    widget.options.insert(WidgetOption::historyDirectory, folder);
    widget.options.remove(WidgetOption::endpoint);
    setMessage(u"Hooks installed. Start a new Claude Code session."_s);
    // The widget is saved before it is refreshed, and both calls get the same edited copy, so the
    // refresh works with the new connection mode and folder.
    m_panel.operations().update(widget);
    m_panel.operations().refresh(widget);
}

void ClaudeActivityConnect::setMessage(const QString &message)
{
    m_message->setText(message);
    // An empty message hides its label, so it takes no room in the column.
    m_message->setVisible(!message.isEmpty());
}

void ClaudeActivityConnect::showState()
{
    // A missing option gives an empty string, so a widget never connected and one whose hooks were
    // removed both hide the button.
    m_remove->setVisible(!m_panel.widget().options.value(WidgetOption::claudeSettings).isEmpty());
    // The text itself is left alone here, so the outcome of the last click stays readable through
    // later panel changes.
    m_message->setVisible(!m_message->text().isEmpty());
}
