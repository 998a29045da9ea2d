#pragma once

#include "ui/settings/SettingsSection.h"

#include <QRect>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QVBoxLayout;
class SettingsCard;

// Which displays show a dock, the displays connected now, and the displays the program
// remembers, each with the name the user gave it, its part in "Attached displays" and the
// profile it shows. The connected displays are read when the section is made.
class ScreensSection : public SettingsSection
{
    Q_OBJECT

public:
    // One connected display as the section shows it.
    struct Connected
    {
        QString id;
        QString name;
        QRect geometry;
        double scale = 1;
    };

    explicit ScreensSection(AppStore &store, QWidget *parent = nullptr);
    // With the displays given (tests); the first is the main one.
    ScreensSection(AppStore &store, const QList<Connected> &displays, QWidget *parent = nullptr);

    // The connected displays, in the system's order, the primary one first.
    static QList<Connected> connectedDisplays();

    QComboBox *displayPicker() const { return m_picker; }
    SettingsCard *rememberedCard() const { return m_remembered; }

private:
    void build(const QList<Connected> &displays);
    void showRemembered(const DockConfiguration &configuration);
    QWidget *makeEntry(const QString &key, const DockConfiguration &configuration);

    QComboBox *m_picker = nullptr;
    SettingsCard *m_remembered = nullptr;
    QVBoxLayout *m_entries = nullptr;
    QWidget *m_followNote = nullptr;
    // What the entries were made for: the keys, whether "Attached" shows, and the profiles.
    QStringList m_shownFor;
    // Brings each entry's controls up to the configuration.
    QList<std::function<void(const DockConfiguration &)>> m_entryUpdates;
    bool m_built = false;
};
