#pragma once

#include "platform/Clock.h"

#include <QWidget>
#include <chrono>
#include <memory>

// The spinning progress indicator of work of unknown length: spokes round a centre in the muted
// colour of the scheme it is drawn in, the brightest moving on by a spoke twelve times a second.
// It shows itself while busy, and turns only while busy and shown, so that a hidden window's or
// an idle one never wakes the program.
class Spinner : public QWidget
{
    Q_OBJECT

public:
    // The control sizes: small 16 points across, regular 32.
    enum class Size
    {
        small,
        regular,
    };

    static constexpr int spokes = 8;
    static constexpr std::chrono::milliseconds interval { 1000 / 12 };

    // Starts idle and hidden. `clock` outlives the spinner.
    explicit Spinner(Size size = Size::small, QWidget *parent = nullptr, Clock &clock = Clock::system());
    ~Spinner() override;

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Whether a turn is scheduled: only while busy and shown.
    bool isTurning() const { return m_turn != nullptr; }
    // The brightest spoke.
    int step() const { return m_step; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double side() const;
    void updateTurning();
    void turn();

    Size m_size;
    Clock &m_clock;
    bool m_busy = false;
    int m_step = 0;
    std::unique_ptr<ScheduledWork> m_turn;
};
