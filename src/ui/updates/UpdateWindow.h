#pragma once

#include <QWidget>

class FeedUpdater;
class QLabel;
class QProgressBar;
class QPushButton;

// The updater's one window: it offers a new version ("Install and Relaunch" or "Later"), shows
// how far its download and installation are, says that Halvorn is up to date after a check the
// user asked for, or tells what went wrong. It is raised each time it has something new to say.
class UpdateWindow : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateWindow(FeedUpdater &updater, QWidget *parent = nullptr);

    QLabel *message() const { return m_message; }
    QPushButton *installButton() const { return m_install; }
    QPushButton *laterButton() const { return m_later; }
    QProgressBar *progressBar() const { return m_progress; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows `text`, with the two answers to an offer or only a button that closes.
    void present(const QString &text, const QString &detail, bool offer);
    // Shows an installation's step and how far it is (from 0 to 1, or -1 while not known).
    void showProgress(const QString &step, double done);

    FeedUpdater &m_updater;
    QLabel *m_message;
    QLabel *m_detail;
    QProgressBar *m_progress;
    QPushButton *m_install;
    QPushButton *m_later;
    QPushButton *m_close;
};
