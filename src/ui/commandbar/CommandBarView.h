#pragma once

#include <QTimer>
#include <QWidget>

class CommandBarList;
class CommandBarModel;
class QLineEdit;

// The command bar: one large search field over the ranked results, on a rounded surface 640
// points wide. The field edits the model's query; Return or a click on a row carries out the
// highlighted result and asks the bar to close. A small spinner turns at the field's end while
// files are searched.
class CommandBarView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barWidth = 640;
    static constexpr int fieldHeight = 58;
    static constexpr double cornerRadius = 24;
    static constexpr int dividerHeight = 1;

    explicit CommandBarView(CommandBarModel &model, QWidget *parent = nullptr);

    QLineEdit &field() const { return *m_field; }
    CommandBarList &list() const { return *m_list; }
    // The field row, and below it the divider and the list while there are results.
    QSize sizeHint() const override;
    // Scrolls to the highlighted row at once instead of smoothly.
    void setReduceMotion(bool reduceMotion);
    // Where the spinner turns, in the view's coordinates.
    QRectF spinnerRect() const;

Q_SIGNALS:
    // A result was carried out: the bar closes.
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void modelChanged();
    void activateSelected();
    void paintSpinner(QPainter &painter, const QColor &color) const;

    CommandBarModel &m_model;
    QLineEdit *m_field;
    CommandBarList *m_list;
    // Turns the spinner while files are searched, and only then.
    QTimer m_spinner;
    int m_spinnerStep = 0;
};
