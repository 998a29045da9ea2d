#pragma once

#include <QWidget>

class AppStore;
class QListWidget;
class QStackedWidget;

// The settings window's content: the sections in a sidebar and the chosen section beside it.
// The Shortcuts section records the global hot keys.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    // Opens at `section` ("General" when it names none of the sections).
    SettingsView(AppStore &store, const QString &section, QWidget *parent = nullptr);

    static const QStringList &sections();
    QString section() const;
    void setSection(const QString &section);

private:
    QWidget *makeShortcuts();

    AppStore &m_store;
    QListWidget *m_sidebar;
    QStackedWidget *m_pages;
};
