#pragma once

#include "platform/ColorSchemePreference.h"

#include <QImage>
#include <QWidget>

class Clock;
class CommandBarList;
class CommandBarModel;
class QLabel;
class QLineEdit;
class Spinner;

// The command bar: one large search field over the ranked results, on a rounded surface 640
// points wide. The field edits the model's query; Return or a click on a row carries out the
// highlighted result and asks the bar to close, or keeps it open with the model's notice in
// orange under the field when the result could not be carried out. A small spinner turns at the field's end while
// files are searched. Its motions take their time from the given clock.
class CommandBarView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barWidth = 640;
    static constexpr int fieldHeight = 58;
    static constexpr double cornerRadius = 24;
    static constexpr int dividerHeight = 1;

    CommandBarView(CommandBarModel &model, Clock &clock, QWidget *parent = nullptr);
    ~CommandBarView() override;

    QLineEdit &field() const { return *m_field; }
    QLabel &notice() const { return *m_notice; }
    CommandBarList &list() const { return *m_list; }
    Spinner &spinner() const { return *m_spinner; }
    // The field row, the notice while there is one, and below them the divider and the list
    // while there are results.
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
    void paintSurface(QPainter &painter, ColorScheme scheme);
    // The room the notice takes below the field, none without one.
    int noticeHeight() const;

    CommandBarModel &m_model;
    QLineEdit *m_field;
    QLabel *m_notice;
    CommandBarList *m_list;
    // Busy while files are searched.
    Spinner *m_spinner;
    // The rounded surface as tall as its two corners and one row between, stretched to the bar's
    // height; made again only for another density or appearance.
    QImage m_surface;
    ColorScheme m_surfaceScheme = ColorScheme::light;
};
