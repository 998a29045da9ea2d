#pragma once

#include "model/tools/LocalLibrary.h"

#include <QFutureWatcher>
#include <QList>
#include <QWidget>

class QAbstractButton;
class BoundedScroll;
class QLabel;
class QVBoxLayout;
class SymbolButton;
class ToneLabel;
class VoicePlayback;

// One memo: the play button, its name and date, and the button that shows it in the file manager.
class VoiceMemoRow : public QWidget
{
    Q_OBJECT

public:
    VoiceMemoRow(const LocalLibraryItem &item, QWidget *parent = nullptr);

    const LocalLibraryItem &item() const { return m_item; }
    QAbstractButton *playButton() const;
    QAbstractButton *revealButton() const;
    QString title() const;
    // The line under the title: when the memo was last changed.
    QLabel *dateLabel() const { return m_date; }
    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }

Q_SIGNALS:
    void toggled(const LocalLibraryItem &item);
    void revealed(const LocalLibraryItem &item);

private:
    LocalLibraryItem m_item;
    SymbolButton *m_play;
    QLabel *m_title;
    QLabel *m_date;
    SymbolButton *m_reveal;
    bool m_playing = false;
};

// The voice memos of one folder, newest first, each to play (one at a time) or show in the file
// manager. The folder is read off the main thread when the view is shown and whenever a recording
// starts or stops. Closing the view stops playback.
class VoiceLibraryView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listLimit = 200;

    VoiceLibraryView(QString directory, bool recording, QWidget *parent = nullptr);
    ~VoiceLibraryView() override;

    // The recording flag of the store; a change reads the folder again.
    void setRecording(bool recording);

    const QList<LocalLibraryItem> &items() const { return m_items; }
    VoicePlayback &playback() const { return *m_playback; }
    QList<VoiceMemoRow *> rows() const { return m_rows; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *errorLabel() const;

Q_SIGNALS:
    // A row's reveal button: the host shows the file in the file manager.
    void revealRequested(const QString &path);
    // A listing was shown.
    void listed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reload();
    void showItems(const QList<LocalLibraryItem> &items);
    void showPlayback();

    QString m_directory;
    bool m_recording;
    QList<LocalLibraryItem> m_items;
    VoicePlayback *m_playback;
    QLabel *m_empty;
    QVBoxLayout *m_list;
    BoundedScroll *m_scroll;
    ToneLabel *m_error;
    QList<VoiceMemoRow *> m_rows;
    QFutureWatcher<QList<LocalLibraryItem>> *m_watcher = nullptr;
};
