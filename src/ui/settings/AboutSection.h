#pragma once

#include "ui/settings/SettingsSection.h"

class QLabel;
class QPushButton;

// Who the application is, which version runs, what it is for and what software it includes. It
// only reads; its one button opens the notices of the libraries it is built on, and shows only
// when that file is installed.
class AboutSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit AboutSection(AppStore &store, QWidget *parent = nullptr);

    // The installed notices file (share/halvorn/third-party-notices.txt in one of the data
    // folders), or empty when none is.
    static QString noticesFile();

    // The button that opens the notices, or none when the file is not installed.
    QPushButton *noticesButton() const { return m_notices; }
    QLabel *tagline() const { return m_tagline; }

private:
    QLabel *m_tagline;
    QPushButton *m_notices = nullptr;
};
