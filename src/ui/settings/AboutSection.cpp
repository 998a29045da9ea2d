/*
 * Builds the About page once, in the constructor: the icon beside the name and version, a tagline
 * with a description, a card about the included software and a closing line. It registers no
 * follower of the configuration, so the page keeps the content it was built with. The notices path
 * is looked up during construction; it decides whether the card gets a button, and the button's
 * click later opens that same path.
 */
#include "ui/settings/AboutSection.h"

#include "model/settings/SettingsMetrics.h"
#include "model/settings/SettingsSections.h"
#include "platform/Opener.h"
#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/AppIconView.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Colours the label through a palette role, so the shade comes from whatever palette the label
// has. The same pointer is returned, which lets the call wrap the one that creates the label.
QLabel *muted(QLabel *label)
{
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    return muted(textLabel(text, Theme::NamedStyle::caption, parent));
}

} // namespace

AboutSection::AboutSection(AppStore &store, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(SettingsSections::about()).cardSpacing, parent)
{
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(SettingsMetrics::aboutHeaderSpacing);
    headerRow->addWidget(new AppIconView(SettingsMetrics::aboutIconSide, header), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(SettingsMetrics::aboutNameSpacing);
    names->addWidget(textLabel(u"Halvorn"_s, Theme::TextSize::largeTitle, Theme::TextWeight::bold,
                               Theme::TextFace::rounded, header));
    names->addWidget(muted(textLabel(SettingsView::appVersion() + u" · Standalone Linux application"_s,
                                     Theme::TextSize::body, Theme::TextWeight::regular,
                                     Theme::TextFace::standard, header)));
    // The stretch of 1 gives the names the width that the icon leaves over.
    headerRow->addLayout(names, 1);
    headerRow->setAlignment(names, Qt::AlignVCenter);
    add(header);
    // The tagline repeats the description under the window's title on purpose: it belongs to the
    // product's own words here.
    m_tagline = textLabel(u"Everything useful, one Dock away."_s, Theme::NamedStyle::title3,
                          Theme::TextWeight::medium, this);
    add(m_tagline);
    add(muted(textLabel(u"A second dock for live widgets, quick actions, favorite apps, and everyday tools. "
                        u"It is built with Qt and draws every view itself."_s,
                        Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard, this)));

    auto *card = new SettingsCard(u"Included software"_s, QString(), SettingsCard::Content::padded);
    card->add(caption(u"Every icon and illustration in Halvorn is drawn by the app itself or comes from the "
                      u"Material Icons and Adwaita symbol sets. The libraries it is built on are included "
                      u"under their own licences."_s,
                      card));
    // Looked up here and not again: a file installed while the page is open adds no button until
    // the section is rebuilt. Without the file m_notices stays null.
    const QString notices = noticesFile();
    if (!notices.isEmpty()) {
        m_notices = new QPushButton(u"View Licences…"_s, card);
        m_notices->setToolTip(u"Open the licences of the included software"_s);
        connect(m_notices, &QPushButton::clicked, this, [this, notices] {
            // Nothing to report when the desktop cannot open it.
            if (Opener *opener = this->store().environment().opener) {
                opener->open(notices);
            }
        });
        card->add(m_notices, Qt::AlignLeft);
    }
    add(card);

    add(caption(u"© Brackenfold"_s, this));
}

QString AboutSection::noticesFile()
{
    // locate goes through the data folders in order, the user's own before the system's, and
    // returns the first match, so a copy under ~/.local/share wins over one under /usr/share.
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"halvorn/third-party-notices.txt"_s);
}
