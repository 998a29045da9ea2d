#pragma once

#include "ui/settings/SettingBinding.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class AppStore;
class QComboBox;
class SettingsCard;
class SettingsSlider;
class SettingsSwitch;
class QVBoxLayout;

// The content of one settings section: its cards, stacked with the section's spacing. A section
// builds its controls once and binds each to a value of the configuration; the settings window
// then calls refresh() on every change of the store, and each control takes the current value
// in place. Nothing is rebuilt, so a field being typed into keeps its focus and cursor and a
// slider being dragged keeps its drag. Controls write through the store at once, one
// configuration write per change; there is no apply step.
//
// A section is drawn from these shorthands:
//
//     auto *card = new SettingsCard(u"Edge reveal"_s, {}, SettingsCard::Content::padded);
//     card->add(slider(u"Show delay"_s, 0, 2, u"s"_s, SettingBinding<double>::desktop(
//         &DesktopOptions::revealShowDelay)));
//     add(card);
//     add(toggleCard(u"Reserve space"_s, u"Windows keep clear of the dock."_s,
//                    SettingBinding<bool>::desktop(&DesktopOptions::reserveSpace)));
//
// and shows anything else that follows the configuration through follow().
class SettingsSection : public QWidget
{
    Q_OBJECT

public:
    SettingsSection(AppStore &store, int cardSpacing, QWidget *parent = nullptr);

    // Brings every bound control up to the store's configuration.
    void refresh();

    // Appends a card, or any other part, to the section's stack.
    void add(QWidget *part);
    // How far parts of the section draw beyond its width and height, as add(part, outset) asked.
    int outset() const;

    // A card holding one row with a switch: no title, no footnote, no separator.
    SettingsCard *toggleCard(const QString &title, const QString &detail, SettingBinding<bool> binding);
    // The title at the leading edge and the switch at the trailing edge, with no box or margin,
    // for a line of the caller's own.
    QWidget *toggleLine(const QString &title, SettingBinding<bool> binding);
    // A switch alone, for a row of the caller's; `title` is its accessible name.
    SettingsSwitch *toggle(const QString &title, SettingBinding<bool> binding);
    // A labelled slider over [minimum, maximum] with its readout in `suffix`'s unit.
    SettingsSlider *slider(const QString &label, double minimum, double maximum, const QString &suffix,
                           SettingBinding<double> binding);
    // A row of a delay in seconds, from 0 to `maximum`: its label, slider and readout each as wide
    // as it needs, the readout with two decimals ("0.12 s").
    SettingsSlider *delaySlider(const QString &label, double maximum, SettingBinding<double> binding);

    // A pop-up choice with its label beside it, over entries of (label, stored value). A stored
    // value that no entry carries selects none; nothing is written until the user chooses.
    QWidget *choice(const QString &label, const QList<std::pair<QString, QString>> &entries,
                    SettingBinding<QString> binding, QComboBox **control = nullptr);

    // Shows the configuration now, and again on every refresh.
    void follow(std::function<void(const DockConfiguration &)> show);
    // Writes a copy of the configuration with `edit` applied through the store.
    void change(const std::function<void(DockConfiguration &)> &edit);
    // The same for an edit that may find nothing to do: it writes only when `edit` says it
    // changed the copy.
    void changeIf(const std::function<bool(DockConfiguration &)> &edit);

protected:
    AppStore &store() const { return m_store; }
    // Appends a part that draws `outset` beyond its place on every side; the section then
    // draws as far beyond its own.
    void add(QWidget *part, int outset);

private:
    SettingsSlider *bind(SettingsSlider *control, SettingBinding<double> binding);

    AppStore &m_store;
    QVBoxLayout *m_stack;
    QList<std::function<void(const DockConfiguration &)>> m_followers;
};
