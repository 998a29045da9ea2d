#pragma once

#include <QWidget>

class AppStore;
class QLabel;
class QPushButton;

// The first-run walk-through in three steps; its last step marks onboarding complete and asks
// its window to close.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int steps = 3;

    OnboardingView(AppStore &store, int step = 0, QWidget *parent = nullptr);

    int step() const { return m_step; }

Q_SIGNALS:
    void finish();

private:
    void show(int step);
    void next();

    AppStore &m_store;
    int m_step = 0;
    QLabel *m_title;
    QLabel *m_text;
    QPushButton *m_back;
    QPushButton *m_continue;
};
