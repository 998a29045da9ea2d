#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

class QColorDialog;
class QLabel;
class QPushButton;
class WidgetPanel;

// Picks the widget's colour with the colour dialog, stores it as "#RRGGBB" in the "hex" option
// and copies the stored text.
class ColorSection : public QWidget
{
    Q_OBJECT

public:
    explicit ColorSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // The option as stored, or "#00A8FF" without one.
    QString hex() const;
    QLabel *hexLabel() const { return m_hex; }
    QPushButton *chooseButton() const { return m_choose; }

    // Stores a picked colour; one that has no sRGB form is not stored.
    void pick(const QColor &color);
    // "#RRGGBB" of a colour's sRGB components, each truncated from 0 … 255.
    static std::optional<QString> hexText(const QColor &color);

private:
    void evaluate();
    void choose();

    WidgetPanel &m_panel;
    QPushButton *m_choose;
    QLabel *m_hex;
    QPointer<QColorDialog> m_dialog;
};
