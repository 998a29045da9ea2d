#pragma once

#include "model/windows/ZoomToolbar.h"

#include <QPushButton>
#include <QWidget>
#include <map>

class QLabel;
class Spinner;
class ToneLabel;
class ZoomMeetingService;

// One of Zoom's controls on the panel: its symbol over the label Zoom shows for it.
class ZoomActionButton : public QPushButton
{
    Q_OBJECT

public:
    ZoomActionButton(ZoomAction action, QWidget *parent = nullptr);

    ZoomAction action() const { return m_action; }
    // The label Zoom shows, or the control's own name when Zoom shows none.
    const QString &label() const { return m_label; }
    void setLabel(const QString &label);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZoomAction m_action;
    QString m_label;
};

// The Zoom meeting controls: connecting, the participant count and the duration, the four
// toolbar controls under the labels Zoom shows, and disconnecting. Every press goes to the
// meeting service, which drives Zoom's own toolbar.
class ZoomMeetingPanel : public QWidget
{
    Q_OBJECT

public:
    // The symbol and the name of each control, by action.
    static QString symbol(ZoomAction action);
    static QString name(ZoomAction action);

    explicit ZoomMeetingPanel(ZoomMeetingService &meeting, QWidget *parent = nullptr);

    Spinner *busyIndicator() const { return m_busy; }
    QPushButton *accessibilityButton() const { return m_enable; }
    QPushButton *connectButton() const { return m_connect; }
    QLabel *participantsLabel() const { return m_participants; }
    QLabel *durationLabel() const { return m_duration; }
    ZoomActionButton *actionButton(ZoomAction action) const { return m_actions.at(action); }
    QPushButton *disconnectButton() const { return m_disconnect; }
    ToneLabel *errorLabel() const { return m_error; }

private:
    void evaluate();

    ZoomMeetingService &m_meeting;
    Spinner *m_busy;
    QPushButton *m_enable;
    QPushButton *m_connect;
    QWidget *m_connected;
    QLabel *m_participants;
    QLabel *m_duration;
    std::map<ZoomAction, ZoomActionButton *> m_actions;
    QPushButton *m_disconnect;
    ToneLabel *m_error;
};
