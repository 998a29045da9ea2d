#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// One row of a settings card: a title, an optional smaller detail under it, and a control at
// the trailing end (a switch, a button, a picker, a status text), or none. Every row but the
// first of its card has a hairline above it that runs from edge to edge of the card; the caller
// says which row is first (true for the row at position 0, and for a row alone in its card).
//
// A row without detail centres its title and control on one line; with a detail, the two-line
// label and the control align at the top, and the detail wraps onto as many lines as it needs.
class SettingsRow : public QWidget
{
    Q_OBJECT

public:
    SettingsRow(const QString &title, const QString &detail, bool first, QWidget *accessory = nullptr,
                QWidget *parent = nullptr);

    bool isFirst() const { return m_first; }
    QWidget *accessory() const { return m_accessory; }
    QLabel *titleLabel() const { return m_title; }
    // The detail line, or none when the row was made without one.
    QLabel *detailLabel() const { return m_detail; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_first;
    QLabel *m_title;
    QLabel *m_detail = nullptr;
    QWidget *m_accessory;
};
