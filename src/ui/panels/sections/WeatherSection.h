#pragma once

#include <QUrl>
#include <QWidget>

class LinkButton;
class QLabel;
class QLineEdit;
class QPushButton;
class SpacedText;
class Spinner;
class ToneLabel;
class WidgetPanel;
struct DockWidget;

// A weather widget's panel: the latest reading the store holds for it, the choice between the
// current location and a named city, Refresh, and the credit to the weather service. It writes
// the location through the store and asks the store to fetch; it fetches nothing itself.
class WeatherSection : public QWidget
{
    Q_OBJECT

public:
    explicit WeatherSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // The weather service's home page, which the credit links to.
    static QUrl serviceAddress();
    // Whether Refresh is offered instead of the city form: a named city is in use. The form
    // shows otherwise (no city yet, or the current location in use).
    static bool offersRefresh(const DockWidget &widget);

    Spinner *progress() const { return m_progress; }
    QLabel *valueLabel() const { return m_value; }
    SpacedText *summary() const { return m_summary; }
    QLabel *failure() const;
    QPushButton *currentLocationButton() const { return m_current; }
    QLineEdit *cityField() const { return m_city; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *refreshButton() const { return m_refresh; }
    LinkButton *attribution() const { return m_attribution; }

    void useCurrentLocation();
    void showCity();
    void refresh();

private:
    void evaluate();

    WidgetPanel &m_panel;
    Spinner *m_progress;
    QWidget *m_reading;
    QWidget *m_symbol;
    QLabel *m_value;
    SpacedText *m_summary;
    ToneLabel *m_failure;
    QPushButton *m_current;
    QLineEdit *m_city;
    QLabel *m_cityNote;
    QPushButton *m_show;
    QPushButton *m_refresh;
    LinkButton *m_attribution;
};
