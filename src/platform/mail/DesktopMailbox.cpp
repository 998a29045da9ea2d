/*
 * Picks the Maildir folder from the environment once, at construction, and passes reads to an
 * inbox that the mail plugin makes on the first one. Availability is judged by plain file tests,
 * so asking for it does not load the plugin.
 */
#include "platform/mail/DesktopMailbox.h"

#include "model/common/DomainError.h"
#include "platform/PluginModule.h"
#include "platform/mail/MailModule.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString inboxFolder(const QProcessEnvironment &environment)
{
    const QString named = environment.value(QStringLiteral("MAILDIR"));
    // A MAILDIR that is set but empty counts as unset.
    if (!named.isEmpty()) {
        return QDir::cleanPath(named);
    }
    const QString home = environment.value(QStringLiteral("HOME"), QDir::homePath());
    return QDir::cleanPath(home + QStringLiteral("/Maildir"));
}

} // namespace

DesktopMailbox::DesktopMailbox(const QProcessEnvironment &environment)
    : m_folder(inboxFolder(environment))
{
}

DesktopMailbox::~DesktopMailbox() = default;

bool DesktopMailbox::isAvailable() const
{
    // Either folder is enough, as a read also goes ahead with just one.
    return QFileInfo(m_folder + QStringLiteral("/cur")).isDir()
        || QFileInfo(m_folder + QStringLiteral("/new")).isDir();
}

MailboxRead DesktopMailbox::read(std::stop_token stop)
{
    // Reads run one at a time on the reader's worker, so the inbox is made once there.
    if (!m_inbox) {
        // A failed load leaves m_inbox null, so the next read tries again.
        auto *module = PluginModule::load<MailModule>(QStringLiteral("mail"));
        if (!module) {
            throw DomainError(QStringLiteral("Mail can't be read because a part of Halvorn is missing. "
                                             "Reinstall Halvorn, then connect again."));
        }
        m_inbox = module->createInbox(m_folder);
    }
    return m_inbox->read(std::move(stop));
}
