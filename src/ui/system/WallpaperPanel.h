#pragma once

#include <QImage>
#include <QWidget>

class FilePicker;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WidgetPanel;

// The wallpaper widget's panel: the current picture, how many are chosen, choosing them, the
// display, "Next Wallpaper", rotation and its minutes, and the last failure. Every change goes
// into the widget's options through the store; the panel shows the stored options.
class WallpaperPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int previewHeight = 135;
    static constexpr int minutesWidth = 65;

    // Without a picker "Choose Images…" is disabled.
    WallpaperPanel(WidgetPanel &panel, FilePicker *picker, QWidget *parent = nullptr);

    QLabel *countLabel() const { return m_count; }
    QPushButton *chooseButton() const { return m_choose; }
    QComboBox *displayPicker() const { return m_display; }
    QPushButton *nextButton() const { return m_next; }
    QCheckBox *cycleToggle() const { return m_cycle; }
    QLineEdit *minutesField() const { return m_minutes; }
    QLabel *errorLabel() const { return m_error; }
    // Whether a preview is shown.
    bool hasPreview() const;

    // The count line for the "wallpapers" option.
    static QString countLine(const QString &wallpapers);

private:
    void evaluate();
    void choose();

    WidgetPanel &m_panel;
    FilePicker *m_picker;
    class Preview;
    Preview *m_preview;
    QLabel *m_count;
    QPushButton *m_choose;
    QComboBox *m_display;
    QPushButton *m_next;
    QCheckBox *m_cycle;
    QLineEdit *m_minutes;
    QLabel *m_error;
};
