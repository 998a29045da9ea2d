#pragma once

#include <QHash>
#include <QWidget>

class AppStore;
class AppVolumeRow;
class ApplicationAudio;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class WidgetPanel;

// The panel of the "App Volume" widget: the apps playing sound now, one row each, with a button
// to take an app under volume control or give it back, two buttons to list the apps again and
// to give every app back its levels, and the controller's message. Without a sound server it
// says only that one is needed, and while shown it keeps trying to reach one. It keeps no state
// of its own: everything comes from the one controller, and every control calls it at once.
class ApplicationAudioPanel : public QWidget
{
    Q_OBJECT

public:
    // The highest the list grows before it scrolls.
    static constexpr int listLimit = 280;

    // Over the process's one controller; the store names the running apps.
    ApplicationAudioPanel(WidgetPanel &panel, QWidget *parent = nullptr);
    ApplicationAudioPanel(ApplicationAudio &audio, AppStore *store, QWidget *parent = nullptr);
    ~ApplicationAudioPanel() override;

    // The list's height for what the controller lists: a row's span each, at most listLimit.
    int listHeight() const;

    QLabel *gateLabel() const { return m_gate; }
    QLabel *emptyLabel() const { return m_empty; }
    QScrollArea *list() const { return m_list; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *restoreButton() const { return m_restore; }
    QLabel *errorLabel() const { return m_error; }
    QList<AppVolumeRow *> rows() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void rebuild();
    void showServer();
    void showError();
    void stopWatching();

    ApplicationAudio &m_audio;
    AppStore *m_store;
    QStackedLayout *m_pages;
    QLabel *m_gate;
    QWidget *m_controls;
    QLabel *m_empty;
    QScrollArea *m_list;
    QVBoxLayout *m_rows;
    QPushButton *m_refresh;
    QPushButton *m_restore;
    QLabel *m_error;
    QHash<quint32, AppVolumeRow *> m_byId;
    // Whether this panel holds the controller's connection watched (while it is shown).
    bool m_watching = false;
};
