#pragma once

#include <QWidget>

class AppStore;
class QLabel;

// The store's message at the foot of an open widget panel: what came of an action taken in the
// panel (a workflow step that is missing, a switch the system refused) shows where the user
// took it. Only messages that arrive while the panel is on screen show; its close button
// clears the message.
class PanelNotice : public QWidget
{
    Q_OBJECT

public:
    explicit PanelNotice(AppStore &store, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    AppStore &m_store;
    QLabel *m_text;
};
