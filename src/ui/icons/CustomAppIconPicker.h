#pragma once

#include <QWidget>

class AppIconComparison;
class CustomAppIconModel;
class QLabel;
class QPushButton;
class Spinner;

// The app icon editor's view: the app's name, its own icon beside the user's, the picked file,
// the buttons and a status line. The whole view takes a dropped picture file, as a copy: the
// original stays where it was.
class CustomAppIconPicker : public QWidget
{
    Q_OBJECT

public:
    explicit CustomAppIconPicker(CustomAppIconModel &model, QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void modelChanged();

    CustomAppIconModel &m_model;
    AppIconComparison *m_icons;
    QLabel *m_filename;
    QPushButton *m_background;
    Spinner *m_progress;
    QPushButton *m_reset;
    QPushButton *m_use;
    QLabel *m_status;
};
