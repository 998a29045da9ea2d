/*
 * Builds the General page from one method for each card, called in the order the cards appear.
 * Controls write through bindings or call the store, and followers put the stored values back on
 * show, so a refused change does not linger on screen. Choosing a folder is the step that answers
 * later, and its callback checks that the section still exists. Exports, imports and the login
 * setting are left to the store, while the data folder is opened from here.
 */
#include "ui/settings/GeneralSection.h"

#include "model/common/DisplayText.h"
#include "model/settings/SettingsSections.h"
#include "platform/FilePicker.h"
#include "platform/Opener.h"
#include "services/updates/UpdateController.h"
#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsText.h"
#include "ui/theme/DividerLine.h"
#include "ui/updates/UpdateSettingsCard.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

// One temperature choice: the label the user reads and the string kept in the configuration.
struct Unit
{
    QString label;
    QString stored;
};

// Built on the first call and then shared, so the reference stays valid for the rest of the
// program.
const QList<Unit> &units()
{
    static const QList<Unit> list {
        { u"Automatic"_s, u"auto"_s },
        { u"Celsius"_s, u"celsius"_s },
        { u"Fahrenheit"_s, u"fahrenheit"_s },
    };
    return list;
}

QPushButton *button(const QString &text, const QString &tip, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setToolTip(tip);
    return result;
}

} // namespace

// The calls add to the layout as they run, so moving one moves its card on the page.
GeneralSection::GeneralSection(AppStore &store, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(u"General"_s).cardSpacing, parent)
{
    addUpdates();
    addStartup();
    addWeather();
    addScreenshots();
    addDiagnostics();
    addConfiguration();
    auto *replay = button(u"Replay Setup…"_s, u"Show the first-run steps again"_s, this);
    connect(replay, &QPushButton::clicked, this, &GeneralSection::replaySetupRequested);
    add(replay);
    // The layout must already hold the button, as setAlignment looks it up there. The cast relies
    // on the base section using a box layout. Without the alignment the button would stretch over
    // the full width.
    static_cast<QBoxLayout *>(layout())->setAlignment(replay, Qt::AlignLeft);
}

// A unit that has been set wins, and that includes "auto". Until then the fahrenheit flag decides,
// so the list shows Fahrenheit or Celsius and not Automatic.
QString GeneralSection::shownUnit(const DockConfiguration &configuration)
{
    if (configuration.temperatureUnit) {
        return *configuration.temperatureUnit;
    }
    return configuration.fahrenheit ? u"fahrenheit"_s : u"celsius"_s;
}

// Gives the short name shown beside the button. "/home/me/Pictures/" splits into home, me and
// Pictures and shows "Pictures"; "/" has no parts and is shown as it is; an empty setting stands
// for the Desktop.
QString GeneralSection::folderName(const QString &folder)
{
    if (folder.isEmpty()) {
        return u"Desktop"_s;
    }
    // A path ending in a slash still names its last folder.
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? folder : parts.last();
}

void GeneralSection::addUpdates()
{
    // The running program's updates, or none where no program runs (offscreen renders).
    add(new UpdateSettingsCard(UpdateController::current(), this));
}

// The two switches differ in how they write. The login one calls the store, which may refuse, so
// it is wired by hand; the status icon one is a plain desktop option and uses the ready-made bound
// line.
void GeneralSection::addStartup()
{
    // Two lines of a title and its switch, a divider between them, in a padded card.
    auto *card = new SettingsCard(u"Startup"_s, QString(), SettingsCard::Content::padded);
    auto *loginLine = new QWidget(card);
    auto *login = new QHBoxLayout(loginLine);
    login->setContentsMargins(0, 0, 0, 0);
    login->setSpacing(Theme::defaultSpacing);
    login->addWidget(textLabel(u"Launch Halvorn at login"_s, Theme::TextSize::body,
                               Theme::TextWeight::regular, Theme::TextFace::standard, loginLine));
    login->addStretch();
    m_login = new SettingsSwitch(u"Launch Halvorn at login"_s, loginLine);
    login->addWidget(m_login);
    // The QPointer turns null when the switch is destroyed, so a follower that runs after that
    // does nothing.
    follow([login = QPointer(m_login)](const DockConfiguration &configuration) {
        if (login) {
            // setChecked emits toggled when the state changes, and that would call the store's
            // login for a change that came from the store.
            const QSignalBlocker quiet(login);
            login->setChecked(configuration.launchAtLogin);
        }
    });
    connect(m_login, &SettingsSwitch::toggled, this, [this](bool on) {
        store().login(on);
        // A refusal changes nothing: the switch goes back to the stored state.
        refresh();
    });
    card->add(loginLine);
    card->add(new DividerLine(Qt::Horizontal, card));
    QWidget *statusLine
        = toggleLine(u"Show status icon"_s, SettingBinding<bool>::desktop(&DesktopOptions::showMenuBarIcon));
    // toggleLine returns the whole line, so its switch is searched for among the line's children.
    m_statusIcon = statusLine->findChild<SettingsSwitch *>();
    card->add(statusLine);
    add(card);
}

void GeneralSection::addWeather()
{
    auto *card = new SettingsCard(u"Weather"_s, QString(), SettingsCard::Content::padded);
    QList<std::pair<QString, QString>> entries;
    for (const Unit &unit : units()) {
        entries.append({ unit.label, unit.stored });
    }
    // Writing a choice fills temperatureUnit, and from then on shownUnit no longer looks at the
    // fahrenheit flag. The call also sets m_unit through its last argument, so the connection
    // below has to come after it. That connection uses activated, which is sent for the user's own
    // choice and not when code updates the box.
    card->add(choice(u"Temperature units"_s, entries,
                     { &GeneralSection::shownUnit,
                       [](DockConfiguration &configuration, const QString &stored) {
                           configuration.temperatureUnit = stored;
                       } },
                     &m_unit));
    // After the choice is written: weather widgets fetch again in the new unit.
    connect(m_unit, &QComboBox::activated, this, [this] { store().refreshAll(); });
    add(card);
}

void GeneralSection::addScreenshots()
{
    auto *card = new SettingsCard(u"Screenshots"_s, QString(), SettingsCard::Content::padded);
    auto *line = new QWidget(card);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::defaultSpacing);
    row->addWidget(textLabel(u"Save screenshots to"_s, Theme::TextSize::body, Theme::TextWeight::regular,
                             Theme::TextFace::standard, line));
    row->addStretch();
    m_folder = textLabel(QString(), Theme::TextSize::body, Theme::TextWeight::regular,
                         Theme::TextFace::standard, line);
    m_folder->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_folder);
    auto *choose = button(u"Choose…"_s, u"Choose the folder screenshots are saved to"_s, line);
    connect(choose, &QPushButton::clicked, this, &GeneralSection::chooseFolder);
    row->addWidget(choose);
    // The label has room for the last folder's name only, so the full path goes into the tooltip.
    // With an empty setting the label reads Desktop and there is no tooltip.
    follow([folder = QPointer(m_folder)](const DockConfiguration &configuration) {
        if (folder) {
            folder->setText(folderName(configuration.screenshotFolder));
            folder->setToolTip(configuration.screenshotFolder);
        }
    });
    card->add(line);
    add(card);
}

// Asks for a folder, starting from the one now set, and returns without waiting for the answer. It
// does nothing when the environment has no picker.
void GeneralSection::chooseFolder()
{
    FilePicker *picker = store().environment().filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    request.directories = true;
    request.prompt = u"Choose"_s;
    request.message = u"Screenshots are saved to this folder."_s;
    request.startFolder = store().config().screenshotFolder;
    // The answer can come after the settings were closed. The change goes through the section
    // here, so the callback holds a guarded pointer and gives up when the section is gone.
    picker->pick(request, [self = QPointer(this)](const QStringList &paths) {
        if (!self) {
            return;
        }
        const QString folder = paths.isEmpty() ? QString() : paths.first();
        self->change([&](DockConfiguration &configuration) { configuration.screenshotFolder = folder; });
    });
}

void GeneralSection::addDiagnostics()
{
    auto *card = new SettingsCard(u"Diagnostics"_s, QString(), SettingsCard::Content::padded);
    card->add(SettingsText::caption(u"Export app and system information for troubleshooting. Credentials, "
                                    u"content and account details are excluded."_s,
                                    card));
    auto *exportButton = button(u"Export Diagnostics…"_s, u"Save the summary as a JSON file"_s, card);
    // The store does the whole export; the section keeps no result and shows none.
    connect(exportButton, &QPushButton::clicked, this, [this] { store().exportDiagnostics(); });
    card->add(exportButton, Qt::AlignLeft);
    add(card);
}

// Export and import are handed to the store. Opening the data folder is handled here, with a note
// in the card that gives the path when the desktop does not open it.
void GeneralSection::addConfiguration()
{
    auto *card = new SettingsCard(u"Local configuration"_s, QString(), SettingsCard::Content::padded);
    auto *buttons = new QWidget(card);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::defaultSpacing);
    auto *exporting = button(u"Export…"_s, u"Save the configuration as a JSON file"_s, buttons);
    connect(exporting, &QPushButton::clicked, this, [this] { store().exportConfiguration(); });
    auto *importing = button(u"Import…"_s, u"Replace the configuration with a saved one"_s, buttons);
    connect(importing, &QPushButton::clicked, this, [this] { store().importConfiguration(); });
    auto *folder = button(u"Show Data Folder"_s, u"Open the folder that holds the configuration"_s, buttons);
    // Shown when the desktop cannot open the folder.
    m_folderUnopened = SettingsText::caption(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), card);
    // The folder's path can be copied from it.
    m_folderUnopened->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until a click on the folder button fails.
    m_folderUnopened->hide();
    connect(folder, &QPushButton::clicked, this, [this] {
        // Worked out at the click from the storage file: for "/home/me/data/dock.json" the path is
        // "/home/me/data".
        const QString path = QFileInfo(store().storageFile()).absolutePath();
        Opener *opener = store().environment().opener;
        // A missing opener counts as a failure too, and the note is then the user's way to the
        // folder.
        const bool opened = opener && opener->openFolder(path);
        // The text is set in both cases and the visibility decides, so a later success also takes
        // away the note of an earlier failure.
        m_folderUnopened->setText(unopenedFolderSentence(path));
        m_folderUnopened->setVisible(!opened);
    });
    row->addWidget(exporting);
    row->addWidget(importing);
    row->addStretch();
    row->addWidget(folder);
    card->add(buttons);
    card->add(m_folderUnopened);
    add(card);
}

// The path is put in by a single arg call, so a "%1" inside a folder's name is not replaced in its
// turn.
QString GeneralSection::unopenedFolderSentence(const QString &folder)
{
    return u"Your desktop could not open the data folder from here; open %1 in your file manager."_s.arg(
        DisplayText::isolated(folder));
}
