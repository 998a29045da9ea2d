#pragma once

#include <QList>
#include <QWidget>

class AppStore;
class BlueCapsule;
class LayoutButton;
class PageDots;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingsSwitch;

// The first-run window's content in three steps: welcome, the choice of layout (written at once,
// so the real dock moves while the window is open), and two switches before starting. Every
// choice is stored as it is made; only "Start Using It" marks onboarding complete. The steps
// move only by the footer's buttons, one at a time; a view shown again shows the step it was
// left at.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int steps = 3;

    OnboardingView(AppStore &store, int step = 0, QWidget *parent = nullptr);

    int step() const { return m_step; }
    // Reduced motion changes how a pressed layout choice comes back up.
    void setReduceMotion(bool reduceMotion);

    // The parts the tests press and read.
    QPushButton *backButton() const { return m_back; }
    QPushButton *primaryButton() const;
    const QList<LayoutButton *> &layoutButtons() const { return m_layoutButtons; }
    QLabel *warning() const { return m_warning; }
    QLabel *subtitle() const { return m_subtitle; }

Q_SIGNALS:
    // The user left the welcome step: the docks are to be shown, even those hidden by hand.
    void dockWanted();
    // "Start Using It" was pressed, after onboarding was marked complete.
    void finish();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeWelcome();
    QWidget *makeLayouts();
    QWidget *makeComplete();
    void showStep(int step);
    void showSubtitle();
    void follow();
    void next();
    void muteBack();

    AppStore &m_store;
    int m_step = 0;
    QVBoxLayout *m_header = nullptr;
    QWidget *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QList<QWidget *> m_pages;
    QList<LayoutButton *> m_layoutButtons;
    QLabel *m_layoutTitle = nullptr;
    QLabel *m_layoutDetail = nullptr;
    QWidget *m_warningRow = nullptr;
    QLabel *m_warning = nullptr;
    SettingsSwitch *m_login = nullptr;
    SettingsSwitch *m_liveApps = nullptr;
    PageDots *m_dots;
    QPushButton *m_back;
    BlueCapsule *m_continue;
};
