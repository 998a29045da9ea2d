/*
 * Ties controls to the configuration in both directions. Each builder registers a follower, which
 * shows the stored value at once and again on every refresh(), and connects the control's signal
 * to change(), which edits a copy of the configuration and hands it to the store. Showing a value
 * must not set off that signal, or a refresh would write back to the store. Followers stay
 * registered as long as the section lives, so the builders give them guarded pointers and a
 * control deleted earlier is skipped.
 */
#include "ui/settings/SettingsSection.h"

#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/OutsetItem.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsSwitch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SettingsSection::SettingsSection(AppStore &store, int cardSpacing, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(cardSpacing);
}

void SettingsSection::refresh()
{
    const DockConfiguration &configuration = m_store.config();
    // A follower must not call follow() itself: that would grow the list while this loop walks it.
    for (const auto &show : std::as_const(m_followers)) {
        show(configuration);
    }
}

void SettingsSection::add(QWidget *part)
{
    m_stack->addWidget(part);
}

void SettingsSection::add(QWidget *part, int outset)
{
    // The parameter hides the method of the same name, hence the qualified call. The margin only
    // grows: parts with outsets 4, 8 and 3 leave it at 8, room enough for the widest.
    if (outset > SettingsSection::outset()) {
        m_stack->setContentsMargins(outset, outset, outset, outset);
    }
    OutsetItem::insert(*m_stack, -1, part, outset);
}

int SettingsSection::outset() const
{
    // All four margins are set alike, so the left one stands for every side.
    return m_stack->contentsMargins().left();
}

SettingsCard *SettingsSection::toggleCard(const QString &title, const QString &detail,
                                          SettingBinding<bool> binding)
{
    auto *card = new SettingsCard(QString());
    // The switch is made as a child of the section, and the row then takes it over as its
    // accessory.
    card->add(new SettingsRow(title, detail, true, toggle(title, std::move(binding))));
    return card;
}

QWidget *SettingsSection::toggleLine(const QString &title, SettingBinding<bool> binding)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::defaultSpacing);
    layout->addWidget(
        textLabel(title, Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard, line));
    layout->addStretch();
    layout->addWidget(toggle(title, std::move(binding)));
    return line;
}

SettingsSwitch *SettingsSection::toggle(const QString &title, SettingBinding<bool> binding)
{
    auto *control = new SettingsSwitch(title, this);
    follow([control = QPointer(control), read = binding.read](const DockConfiguration &configuration) {
        if (control) {
            // setChecked() emits toggled when the state changes, and the connection below would
            // write that to the store as if the user had switched it.
            const QSignalBlocker quiet(control);
            control->setChecked(read(configuration));
        }
    });
    connect(control, &SettingsSwitch::toggled, this, [this, write = binding.write](bool on) {
        // The edit may capture by reference because change() runs it before returning.
        change([&](DockConfiguration &configuration) { write(configuration, on); });
    });
    return control;
}

SettingsSlider *SettingsSection::slider(const QString &label, double minimum, double maximum,
                                        const QString &suffix, SettingBinding<double> binding)
{
    return bind(new SettingsSlider(label, minimum, maximum, suffix, this), std::move(binding));
}

SettingsSlider *SettingsSection::delaySlider(const QString &label, double maximum,
                                             SettingBinding<double> binding)
{
    return bind(new SettingsSlider(label, 0, maximum, u"s"_s, this, SettingsSlider::Frames::natural),
                std::move(binding));
}

SettingsSlider *SettingsSection::bind(SettingsSlider *control, SettingBinding<double> binding)
{
    follow([control = QPointer(control), read = binding.read](const DockConfiguration &configuration) {
        if (control) {
            // No blocker is needed: setValue() silences the inner slider itself, so valueMoved is
            // not emitted. During a drag it updates the readout and leaves the handle alone.
            control->setValue(read(configuration));
        }
    });
    connect(control, &SettingsSlider::valueMoved, this, [this, write = binding.write](double value) {
        change([&](DockConfiguration &configuration) { write(configuration, value); });
    });
    return control;
}

QWidget *SettingsSection::choice(const QString &label, const QList<std::pair<QString, QString>> &entries,
                                 SettingBinding<QString> binding, QComboBox **control)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::defaultSpacing);
    layout->addWidget(
        textLabel(label, Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard, line));
    auto *box = new QComboBox(line);
    box->setAccessibleName(label);
    for (const auto &[title, value] : entries) {
        box->addItem(title, value);
    }
    layout->addWidget(box);
    layout->addStretch();
    follow([box = QPointer(box), read = binding.read](const DockConfiguration &configuration) {
        if (box) {
            const QSignalBlocker quiet(box);
            // findData() gives -1 for a value no entry carries, and index -1 clears the selection.
            box->setCurrentIndex(box->findData(read(configuration)));
        }
    });
    // activated comes only from the user's choice, not from setCurrentIndex(), so showing a value
    // never writes one. Choosing the current entry again does write it again.
    connect(box, &QComboBox::activated, this, [this, box, write = binding.write](int index) {
        const QString value = box->itemData(index).toString();
        change([&](DockConfiguration &configuration) { write(configuration, value); });
    });
    if (control) {
        *control = box;
    }
    return line;
}

void SettingsSection::follow(std::function<void(const DockConfiguration &)> show)
{
    // Shown before it is stored, since the move leaves `show` unusable.
    show(m_store.config());
    m_followers.append(std::move(show));
}

void SettingsSection::change(const std::function<void(DockConfiguration &)> &edit)
{
    // The edit works on a copy, so the store receives the finished configuration in one call.
    DockConfiguration configuration = m_store.config();
    edit(configuration);
    m_store.setConfig(std::move(configuration));
}

void SettingsSection::changeIf(const std::function<bool(DockConfiguration &)> &edit)
{
    DockConfiguration configuration = m_store.config();
    // When the edit returns false the copy is dropped and the store is not called, even if the
    // edit touched the copy.
    if (edit(configuration)) {
        m_store.setConfig(std::move(configuration));
    }
}
