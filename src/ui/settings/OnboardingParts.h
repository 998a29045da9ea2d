#pragma once

#include "model/dock/DockLayout.h"
#include "ui/theme/PressFeedback.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

// The pieces the first-run window is drawn from.

// The primary button: its label in white on an accent capsule, fainter while pressed.
class BlueCapsule : public QPushButton
{
    Q_OBJECT

public:
    explicit BlueCapsule(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Which of the steps is shown: a wide dot for it, small ones for the others. Not clickable.
class PageDots : public QWidget
{
    Q_OBJECT

public:
    PageDots(int count, QWidget *parent = nullptr);

    void setCurrent(int current);
    int current() const { return m_current; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    int m_current = 0;
};

// A layout's drawing on a small rounded plate, filled with the accent (and checked for assistive
// technologies) while it is the configured layout; it shrinks a little while pressed, and springs
// back.
class LayoutButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit LayoutButton(DockLayout layout, QWidget *parent = nullptr);

    DockLayout layout() const { return m_layout; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }
    // Reduced motion changes how the pressed button comes back up.
    void setReduceMotion(bool reduceMotion) { m_press->setReduceMotion(reduceMotion); }
    // How far it is shrunk now: 1 at rest.
    double pressScale() const { return m_press->scale(QString()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A click asks for the layout; whether the button is checked follows the configuration.
    void nextCheckState() override { }

private:
    DockLayout m_layout;
    PressFeedback *m_press;
};

// One note of the welcome step: a symbol beside a title and a line of text, on a faint plate.
class OnboardingNote : public QWidget
{
    Q_OBJECT

public:
    OnboardingNote(const QString &symbol, const QString &title, const QString &text,
                   QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
