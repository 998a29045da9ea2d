#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class WidgetPanel;

// The latest photo: the picture once loaded, the button that loads it and the note on access.
class PhotoSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pictureLimit = 280;

    explicit PhotoSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLabel *picture() const { return m_picture; }
    QPushButton *showButton() const { return m_show; }

private:
    void evaluate();

    WidgetPanel &m_panel;
    QLabel *m_picture;
    QPushButton *m_show;
};
