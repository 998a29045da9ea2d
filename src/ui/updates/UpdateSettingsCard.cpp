/*
 * Builds the card once in the constructor and afterwards changes it in one place, refresh(), which
 * reads the controller's values again and puts them on the widgets. Clicks travel the other way:
 * the button asks the controller for a check, and a switch writes to the updater behind it. The
 * controller's changed signal then leads back to refresh(), so what the card shows is what was
 * accepted and not what was clicked. The labels for the notice and the status start empty and get
 * their first text from the refresh that ends the constructor.
 */
#include "ui/updates/UpdateSettingsCard.h"

#include "model/common/BuildInfo.h"
#include "services/updates/UpdateController.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A switch with its label before it, across the card.
QWidget *switchRow(const QString &label, SettingsSwitch *toggle, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::defaultSpacing);
    layout->addWidget(
        textLabel(label, Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard, row));
    layout->addStretch();
    // The switches are created without a parent, so this is where each gets an owner that will
    // delete it.
    toggle->setParent(row);
    layout->addWidget(toggle);
    return row;
}

} // namespace

UpdateSettingsCard::UpdateSettingsCard(UpdateController &updates, QWidget *parent)
    : SettingsCard(u"Software updates"_s, QString(), Content::padded, parent)
    , m_updates(updates)
    , m_check(new QPushButton(u"Check for Updates…"_s, this))
    , m_switches(new QWidget(this))
    , m_checks(new SettingsSwitch(u"Check for updates automatically"_s))
    , m_downloads(new SettingsSwitch(u"Download and install them automatically"_s))
{
    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(Theme::defaultSpacing);
    headerLayout->addWidget(textLabel(u"Halvorn "_s + version(), Theme::TextSize::body, Theme::TextWeight::regular,
                                      Theme::TextFace::standard, header));
    headerLayout->addStretch();
    // The button began as a child of the card and moves into the header that lays it out.
    m_check->setParent(header);
    headerLayout->addWidget(m_check);
    add(header);

    // The divider, both switches and the note share one container, so refresh() can hide them with
    // a single call.
    auto *switches = new QVBoxLayout(m_switches);
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(12);
    auto *divider = new QFrame(m_switches);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    switches->addWidget(divider);
    switches->addWidget(switchRow(u"Check for updates automatically"_s, m_checks, m_switches));
    // This row is kept as a member because refresh() dims the label together with its switch.
    m_downloadsRow = switchRow(u"Download and install them automatically"_s, m_downloads, m_switches);
    switches->addWidget(m_downloadsRow);
    switches->addWidget(SettingsText::detail(u"Installing an update quits Halvorn and opens it again. Your "
                                             u"desktop dock is handed back first, so an interrupted update "
                                             u"never leaves you without one."_s,
                                             m_switches));
    add(m_switches);
    m_signer
        = SettingsText::detail(u"Updates are signed by Orlisk and verified before they install."_s, this);
    add(m_signer);
    m_notice = SettingsText::detail(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    // The sentence comes from outside the card; as plain text, characters that look like markup
    // are shown as they stand.
    m_notice->setTextFormat(Qt::PlainText);
    add(m_notice);
    m_status = SettingsText::detail(QString(), this);
    add(m_status);

    connect(m_check, &QPushButton::clicked, this, [this] { m_updates.check(); });
    // A flipped switch writes the updater's setting only; the switch shows what comes back.
    connect(m_checks, &SettingsSwitch::toggled, this, [this](bool on) {
        // The controller may have no updater. The flip then writes nothing, and the refresh below
        // puts the switch back to the controller's value.
        if (Updater *updater = m_updates.updater()) {
            updater->setAutomaticChecks(on);
        }
        // Called directly and not left to the changed signal: if the setting stays as it was, no
        // signal need follow and the switch would keep showing the flip.
        refresh();
    });
    connect(m_downloads, &SettingsSwitch::toggled, this, [this](bool on) {
        if (Updater *updater = m_updates.updater()) {
            updater->setAutomaticDownloads(on);
        }
        refresh();
    });
    connect(&m_updates, &UpdateController::changed, this, &UpdateSettingsCard::refresh);
    // Last, because refresh() uses the labels, the switches and the downloads row, which must
    // exist by then.
    refresh();
}

QString UpdateSettingsCard::version()
{
    // Only a value that is really a string counts. A missing entry gives an invalid QVariant and a
    // number is not converted, so both end as "development".
    const QVariant value = BuildInfoReader::thisBuild().value(BuildInfoKey::shortVersion);
    return value.typeId() == QMetaType::QString ? value.toString() : u"development"_s;
}

void UpdateSettingsCard::refresh()
{
    // Dimmed without a word of the card's own: the reason, if any, is the controller's notice.
    m_check->setEnabled(m_updates.canCheck());
    m_switches->setVisible(m_updates.canCheck());
    {
        // Values set from the controller must not look like the user's clicks: toggled would write
        // them back to the updater and call refresh() again from inside itself. The blockers end
        // with this scope, so later clicks are heard.
        const QSignalBlocker quietChecks(m_checks);
        const QSignalBlocker quietDownloads(m_downloads);
        m_checks->setChecked(m_updates.automaticChecks());
        m_downloads->setChecked(m_updates.automaticDownloads());
    }
    // Without automatic checks there is nothing to download; the row keeps its value, dimmed.
    m_downloadsRow->setEnabled(m_updates.automaticChecks());

    // The controller's sentence, as it gives it; the card composes none of its own.
    const std::optional<QString> &notice = m_updates.notice();
    m_notice->setText(notice.value_or(QString()));
    m_notice->setVisible(notice.has_value());
    const std::optional<QDateTime> &last = m_updates.lastChecked();
    // A notice takes precedence over the date: with both present, the orange sentence shows and
    // the status line is emptied.
    if (!notice && last) {
        // The locale's abbreviated date and short time, in this computer's time zone.
        m_status->setText(u"Last checked "_s + SectionKit::abbreviatedDateTime(*last) + u'.');
    } else {
        m_status->clear();
    }
    // An empty label is hidden so that the layout keeps no gap for it.
    m_status->setVisible(!m_status->text().isEmpty());
}
