/*
 * Loads the contacts module on the first read and passes that read and later ones to the source it
 * creates.
 */
#include "platform/contacts/DesktopContacts.h"

#include "model/common/DomainError.h"
#include "platform/PluginModule.h"
#include "platform/contacts/ContactsModule.h"

DesktopContacts::DesktopContacts() = default;

DesktopContacts::~DesktopContacts() = default;

QList<ContactCard> DesktopContacts::read(std::stop_token stop, qsizetype limit)
{
    // Set only once the module has loaded, so a read after a failed load tries again. Nothing
    // locks this step.
    if (!m_source) {
        auto *module = PluginModule::load<ContactsModule>(QStringLiteral("contacts"));
        if (!module) {
            throw DomainError(QStringLiteral("Contacts can't be read because a part of Halvorn is missing. "
                                             "Reinstall Halvorn, then connect again."));
        }
        m_source = module->createSource();
    }
    return m_source->read(std::move(stop), limit);
}
