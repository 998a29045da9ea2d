#pragma once

#include "services/clipboard/ClipboardEntry.h"
#include "services/clipboard/ClipboardGroup.h"

#include <QList>
#include <QWidget>

class ClipboardList;
class ClipboardPanelModel;
class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WidgetPanel;

// The clipboard widget's section. While clipboard history is off it explains the feature and
// offers to turn it on; while on it shows a picker of groups, the remembered copies of the chosen
// group (a click puts one back on the clipboard; only the rows in view are laid out), "Clear
// History" and "Pause". A line under everything reports what failed. The history changes only through the
// panel's model; the panel itself changes only the configuration's on/off switch.
class ClipboardPanel : public QWidget
{
    Q_OBJECT

public:
    // The height the list grows to before it scrolls.
    static constexpr int listLimit = 300;
    static constexpr int rowSpacing = 6;
    static constexpr int segmentSpacing = 2;

    explicit ClipboardPanel(WidgetPanel &panel, QWidget *parent = nullptr);
    ~ClipboardPanel() override;

    ClipboardPanelModel &model() const { return *m_model; }

    // The parts a user sees, for tests.
    bool isOffShown() const;
    QPushButton *enableButton() const { return m_enable; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *pauseButton() const { return m_pause; }
    QLabel *emptyNote() const { return m_emptyNote; }
    QLabel *messageLabel() const { return m_message; }
    // The picker's segments in order, empty while it is hidden.
    QList<QAbstractButton *> segments() const;
    ClipboardList *list() const { return m_list; }

    // Turns clipboard history on or off in the configuration.
    void setHistoryEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void evaluate();
    void showPicker();
    // Shows the segments' titles where all of them fit across the panel.
    void placeSegments();
    void showRows();

    WidgetPanel &m_panel;
    ClipboardPanelModel *m_model;
    QWidget *m_off;
    QPushButton *m_enable;
    QWidget *m_picker;
    QHBoxLayout *m_pickerRow;
    QButtonGroup *m_pickerGroup;
    QList<ClipboardGroup> m_offered;
    ClipboardList *m_list;
    QWidget *m_footer;
    QLabel *m_emptyNote;
    QPushButton *m_clear;
    QPushButton *m_pause;
    QLabel *m_message;
};
