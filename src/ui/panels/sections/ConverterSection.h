#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class ToneLabel;
class WidgetPanel;

// Converts an amount between two units of one group.
class ConverterSection : public QWidget
{
    Q_OBJECT

public:
    explicit ConverterSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLineEdit *amountField() const { return m_amount; }
    QComboBox *groupBox() const { return m_group; }
    QComboBox *fromBox() const { return m_from; }
    QComboBox *toBox() const { return m_to; }
    QLabel *resultLabel() const { return m_result; }
    QString message() const;

private:
    void groupChosen();
    void convert();

    QLineEdit *m_amount;
    QComboBox *m_group;
    QComboBox *m_from;
    QComboBox *m_to;
    QLabel *m_result;
    ToneLabel *m_message;
};
