#pragma once

#include <QWidget>

class CommandBarModel;
class QLineEdit;

// The command bar: one search field over the ranked results, the highlighted row in the accent
// colour. Return opens the highlighted item.
class CommandBarView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barWidth = 640;
    static constexpr int fieldHeight = 58;
    static constexpr int rowHeight = 44;
    static constexpr double cornerRadius = 14;

    explicit CommandBarView(CommandBarModel &model, QWidget *parent = nullptr);

    QLineEdit &field() const { return *m_field; }
    QSize sizeHint() const override;

Q_SIGNALS:
    // An opened item asks the bar to close.
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void modelChanged();

    CommandBarModel &m_model;
    QLineEdit *m_field;
};
