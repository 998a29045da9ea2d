/*
 * Lets the user choose where the dock appears and edit what is remembered about each display.
 * build() lays out the section once from a list of connected displays, and two follow() callbacks
 * then bring it up to the configuration: one sets the picker, the other runs showRemembered().
 * Remembered entries are rebuilt only when their signature in m_shownFor changes; otherwise the
 * updaters that makeEntry() left in m_entryUpdates refresh the existing controls. User edits go
 * out through change() or the store, keyed by the display's id string.
 */
#include "ui/settings/ScreensSection.h"

#include "model/common/DisplayText.h"
#include "model/settings/DisplayChoices.h"
#include "model/settings/SettingsMetrics.h"
#include "model/settings/SettingsSections.h"
#include "platform/DisplayIdentity.h"
#include "platform/painting/ContinuousCorners.h"
#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsText.h"
#include "ui/system/DisplayIdentification.h"
#include "ui/system/ScreenName.h"
#include "ui/theme/SymbolImage.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Used on all four sides: with the 44 point symbol as the tallest item, a row is 18 + 44 + 18 = 80
// high.
constexpr int displayRowInset = 18;
constexpr int displayRowSpacing = 15;
constexpr int displayRowLineSpacing = 6;
constexpr double displayRowRadius = 14;
constexpr double symbolPoints = 44;
constexpr int entrySpacing = 6;
// A stored display name up to this many UTF-16 units is shown, and so edited, whole.
constexpr qsizetype wholeNameLength = 32767;

// One connected display: its symbol, name and size on a faint plate; "Main" on the first.
class DisplayRow : public QWidget
{
public:
    DisplayRow(const ScreensSection::Connected &display, bool main, QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(displayRowInset, displayRowInset, displayRowInset, displayRowInset);
        row->setSpacing(displayRowSpacing);
        // The symbol measures its 44 points; the row is as tall as it and the insets.
        auto *symbol = new SymbolImage(u"display"_s, symbolPoints, ThemeColor::electric(), this);
        symbol->setAccessibleName(u"Display"_s);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(displayRowLineSpacing);
        lines->addWidget(textLabel(display.name, Theme::NamedStyle::headline, this));
        QLabel *size
            = SettingsText::caption(DisplayChoices::describe(display.geometry.size(), display.scale), this);
        // Keeps the size on one line; the name above it and this caption share the width left over
        // by the symbol and the "Main" label.
        size->setWordWrap(false);
        lines->addWidget(size);
        row->addLayout(lines, 1);
        if (main) {
            QLabel *mainLabel = SettingsText::caption(u"Main"_s, this);
            mainLabel->setWordWrap(false);
            row->addWidget(mainLabel, 0, Qt::AlignVCenter);
        }
        setAccessibleName(display.name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath plate = ContinuousCorners::roundedRect(QRectF(rect()), displayRowRadius);
        // The colour is resolved against the widget's scheme at each paint, so a repaint after a
        // change between light and dark picks up the new one. Child widgets paint after this, on
        // top of the plate.
        painter.fillPath(plate, ThemeColor::tile().resolve(SectionKit::scheme(*this)));
    }
};

} // namespace

ScreensSection::ScreensSection(AppStore &store, QWidget *parent)
    : ScreensSection(store, connectedDisplays(), parent)
{
}

ScreensSection::ScreensSection(AppStore &store, const QList<Connected> &displays, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(u"Screens"_s).cardSpacing, parent)
{
    build(displays);
}

// Moves the primary screen to the front and leaves the others in their order: A, B, C with B
// primary becomes B, A, C. Without a primary screen, or with one missing from the list, the order
// stays as given. build() marks the first element as "Main", so it relies on this.
QList<ScreensSection::Connected> ScreensSection::connectedDisplays()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    // The primary display leads, as the docks count it.
    if (QScreen *primary = QGuiApplication::primaryScreen(); primary && screens.removeOne(primary)) {
        screens.prepend(primary);
    }
    QList<Connected> result;
    for (QScreen *screen : std::as_const(screens)) {
        QString name = screenName(screen);
        if (name.isEmpty()) {
            // Numbered by place in the result, not by count of unnamed displays: a nameless third
            // display becomes "Display 3" even when the first two have names.
            name = u"Display %1"_s.arg(result.size() + 1);
        }
        result.append({ screenID(screen), name, screen->geometry(), screen->devicePixelRatio() });
    }
    return result;
}

// Creates everything that lasts as long as the section. The connected rows and the picker's
// display entries come from the list passed in and are not refreshed here afterwards; only the
// picker's selection and the remembered card follow the configuration.
void ScreensSection::build(const QList<Connected> &displays)
{
    auto *identify = new QPushButton(u"Identify Displays"_s, this);
    identify->setToolTip(u"Show each display's name on it for a few seconds"_s);
    connect(identify, &QPushButton::clicked, this, [] { DisplayIdentification::show(); });
    add(identify);
    // The alignment is set on an item already in the layout, so the button must be added first.
    // The cast is unchecked and requires the section's layout to be a QBoxLayout.
    static_cast<QBoxLayout *>(layout())->setAlignment(identify, Qt::AlignLeft);

    auto *choice = new QWidget(this);
    auto *choiceRow = new QHBoxLayout(choice);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->setSpacing(Theme::defaultSpacing);
    choiceRow->addWidget(textLabel(u"Show Halvorn on"_s, Theme::TextSize::body, Theme::TextWeight::regular,
                                   Theme::TextFace::standard, choice));
    m_picker = new QComboBox(choice);
    m_picker->setAccessibleName(u"Show Halvorn on"_s);
    // The second argument is the value written to configuration.display, and the first is only its
    // label. The words "main", "attached" and "all" share that field with display ids, so changing
    // one of them would orphan stored choices.
    m_picker->addItem(u"Main display"_s, u"main"_s);
    m_picker->addItem(u"Attached displays, first connected"_s, u"attached"_s);
    m_picker->addItem(u"Every connected display"_s, u"all"_s);
    for (const Connected &display : displays) {
        // Only the label is clipped; the full id goes in as data, which is what gets stored and
        // matched.
        m_picker->addItem(DisplayText::clipped(display.name), display.id);
    }
    choiceRow->addWidget(m_picker);
    choiceRow->addStretch();
    add(choice);
    follow([picker = QPointer(m_picker)](const DockConfiguration &configuration) {
        if (picker) {
            // A display that is not connected has no entry: nothing shows as chosen.
            const QSignalBlocker quiet(picker);
            // For a value without an entry findData() gives -1, and setting index -1 clears the
            // selection while the stored choice stays untouched.
            picker->setCurrentIndex(picker->findData(configuration.display));
        }
    });
    // The activated signal comes only from the user's own choice, so following the configuration
    // does not write it back.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QString stored = m_picker->itemData(index).toString();
        change([&](DockConfiguration &configuration) { configuration.display = stored; });
    });

    for (qsizetype index = 0; index < displays.size(); ++index) {
        add(new DisplayRow(displays[index], index == 0, this));
    }

    m_remembered = new SettingsCard(u"Remembered displays"_s, QString(), SettingsCard::Content::padded, this);
    auto *entries = new QWidget(m_remembered);
    m_entries = new QVBoxLayout(entries);
    m_entries->setContentsMargins(0, 0, 0, 0);
    m_entries->setSpacing(SettingsMetrics::cardContentSpacing);
    m_remembered->add(entries);
    m_followNote
        = SettingsText::caption(u"A display set to Follow active changes with every other dock. One pinned "
                                u"to a profile keeps it, and switching profiles on that dock only changes "
                                u"that dock."_s,
                                m_remembered);
    m_remembered->add(m_followNote);
    add(m_remembered);

    add(SettingsText::caption(
        u"One Display falls back while disconnected and returns when reattached. Attached "
        u"Displays uses the first connected selection; when none are connected, the dock "
        u"stays hidden."_s,
        this));
    // Registered last, since showRemembered() uses m_entries and m_followNote without checking
    // them for null.
    follow([this](const DockConfiguration &configuration) { showRemembered(configuration); });
}

// Works in two steps: it rebuilds the entries if their signature changed, then runs all updaters
// in either case. New entries need that second step too, because makeEntry() leaves their name,
// switch and profile choice unset.
void ScreensSection::showRemembered(const DockConfiguration &configuration)
{
    const DesktopOptions &options = configuration.desktopOptions();
    const bool manyProfiles = configuration.profiles.size() > 1;
    m_followNote->setVisible(manyProfiles);

    // The entries are made again only when what they hold changes shape; a name being typed
    // keeps its field.
    QStringList shownFor = options.displayNames.keys();
    // Marks whether entries carry the "Attached" switch. Displays A and B, with "attached" chosen
    // and a single profile, give the signature A, B, attached; choosing "all" turns the last item
    // into "-" and so forces a rebuild without the switch.
    shownFor.append(configuration.display == u"attached"_s ? u"attached"_s : u"-"_s);
    if (manyProfiles) {
        for (const DockProfile &profile : configuration.profiles) {
            // Profile names are part of the signature because the combo boxes list them, so a
            // rename rebuilds the entries. The display names being edited here are left out: only
            // their keys count.
            shownFor.append(profile.id.toString() + profile.name);
        }
    }
    if (!m_built || shownFor != m_shownFor) {
        m_built = true;
        m_shownFor = shownFor;
        SectionKit::clearRows(*m_entries);
        // Goes together with clearing the rows: each makeEntry() call appends one updater, so
        // without this the list would grow with every rebuild and keep updaters for entries that
        // are gone.
        m_entryUpdates.clear();
        // QMap keeps its keys in ascending order.
        for (const QString &key : options.displayNames.keys()) {
            m_entries->addWidget(makeEntry(key, configuration));
        }
    }
    for (const auto &update : std::as_const(m_entryUpdates)) {
        update(configuration);
    }
}

// Builds the controls for one remembered display and records an updater for them. The switch
// exists only while "attached" is chosen and the profile box only with more than one profile,
// which is why showRemembered() puts both conditions into its signature. The widget has no parent
// until the caller adds it to the layout.
QWidget *ScreensSection::makeEntry(const QString &key, const DockConfiguration &configuration)
{
    auto *entry = new QWidget;
    auto *lines = new QVBoxLayout(entry);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(entrySpacing);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(Theme::defaultSpacing);
    auto *name = new QLineEdit(entry);
    name->setPlaceholderText(u"Display name"_s);
    name->setAccessibleName(u"Display name"_s);
    name->setToolTip(key);
    // A name is kept exactly as typed, however long.
    name->setMaxLength(std::numeric_limits<int>::max());
    connect(name, &QLineEdit::textEdited, this, [this, key](const QString &text) {
        change([&](DockConfiguration &changed) {
            DesktopOptions options = changed.desktopOptions();
            // The key is already in the map, so this replaces its value, also with an empty text.
            // The set of keys stays the same, and the field being typed in survives the refresh
            // that follows.
            options.displayNames.insert(key, text);
            changed.setDesktopOptions(options);
        });
    });
    nameRow->addWidget(name, 1);
    SettingsSwitch *attached = nullptr;
    if (configuration.display == u"attached"_s) {
        auto *label = textLabel(u"Attached"_s, Theme::TextSize::body, Theme::TextWeight::regular,
                                Theme::TextFace::standard, entry);
        attached = new SettingsSwitch(u"Attached"_s, entry);
        connect(attached, &SettingsSwitch::toggled, this, [this, key](bool on) {
            change([&](DockConfiguration &changed) {
                DesktopOptions options = changed.desktopOptions();
                DisplayChoices::setAttached(options, key, on);
                changed.setDesktopOptions(options);
            });
        });
        nameRow->addWidget(label);
        nameRow->addWidget(attached);
    }
    lines->addLayout(nameRow);

    QComboBox *profile = nullptr;
    if (configuration.profiles.size() > 1) {
        auto *profileRow = new QHBoxLayout;
        profileRow->setSpacing(Theme::defaultSpacing);
        profileRow->addWidget(textLabel(u"Profile"_s, Theme::TextSize::body, Theme::TextWeight::regular,
                                        Theme::TextFace::standard, entry));
        profile = new QComboBox(entry);
        profile->setAccessibleName(u"Profile"_s);
        // Empty data stands for no pin. It is the first item, and the updater below counts on it
        // being at index 0.
        profile->addItem(u"Follow active"_s, QString());
        for (const DockProfile &candidate : configuration.profiles) {
            profile->addItem(DisplayText::clipped(candidate.name),
                             candidate.id.toString(QUuid::WithoutBraces));
        }
        connect(profile, &QComboBox::activated, this, [this, key, profile](int index) {
            const QString chosen = profile->itemData(index).toString();
            // Turns the item's data back into a pin: empty becomes nullopt, so the display follows
            // the active profile, and any other text is parsed as the profile's id.
            store().pinDisplay(key, chosen.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid(chosen)));
        });
        profileRow->addWidget(profile);
        profileRow->addStretch();
        lines->addLayout(profileRow);
    }

    // Holds guarded pointers, which read as null for controls that were never made or have since
    // been deleted, so each part is skipped on its own. The key is copied because the updater
    // outlives this call.
    m_entryUpdates.append([name = QPointer(name), attached = QPointer(attached), profile = QPointer(profile),
                           key](const DockConfiguration &current) {
        const DesktopOptions &options = current.desktopOptions();
        if (name) {
            // A name is shown whole, so that an edit keeps all of it; only one far longer than
            // anyone types (a configuration file written elsewhere) is clipped, as laying out
            // megabytes would freeze the window.
            const QString stored = options.displayNames.value(key);
            // A name of 32767 units is shown whole, one of 32768 clipped.
            const QString shown = stored.size() <= wholeNameLength ? stored : DisplayText::clipped(stored);
            // Rewriting equal text would send the cursor to the end on each keystroke, as every
            // edit comes back here through the configuration. No signal blocker is needed, since
            // setText() does not emit textEdited.
            if (name->text() != shown) {
                name->setText(shown);
            }
        }
        if (attached) {
            // Unlike the combo box's activated, toggled may also fire for a change made in code;
            // blocked, showing the stored state cannot write it again.
            const QSignalBlocker quiet(attached);
            attached->setChecked(options.attachedDisplays.contains(key));
        }
        if (profile) {
            // A pin to a profile that is gone matches no entry, so none shows as chosen.
            const QSignalBlocker quiet(profile);
            const QString pinned = options.displayProfiles.value(key);
            // The stored id is parsed and written out again so that it has the same form as the
            // item data: with braces or in capitals, it still finds its profile. An empty pin
            // selects "Follow active" at index 0.
            profile->setCurrentIndex(
                pinned.isEmpty() ? 0 : profile->findData(QUuid(pinned).toString(QUuid::WithoutBraces)));
        }
    });
    return entry;
}
