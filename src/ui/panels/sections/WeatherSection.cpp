/*
 * Shows the weather reading held by the store for this widget and lets the user pick where it is
 * for. The buttons write the choice into a copy of the widget, hand it to the panel's operations
 * and ask for a refresh. Results come back by way of the panel's changed signal, on which
 * evaluate() sets the spinner, reading, summary, failure line and form anew from the store. The
 * section keeps no weather data of its own beyond what its child widgets display.
 */
#include "ui/panels/sections/WeatherSection.h"

#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/system/LinkButton.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Sizes the symbol alone. The value beside it takes its font from the theme's hero size, so a
// change here does not alter the number.
constexpr double readingSize = 44;
constexpr double summarySpacing = 7;

// The condition's symbol at the reading's size, in yellow.
class WeatherSymbol : public QWidget
{
public:
    explicit WeatherSymbol(QWidget *parent)
        : QWidget(parent)
    {
        const int side = int(SymbolCatalog::side(readingSize));
        setFixedSize(side, side);
    }

    void setSymbol(const QString &symbol)
    {
        // evaluate() passes the symbol on each change of the panel, so an unchanged one is not
        // painted again.
        if (symbol != m_symbol) {
            m_symbol = symbol;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved at each paint, so the yellow follows a change between light and dark.
        const QColor yellow = ThemeColor::hue(ThemeColor::Hue::yellow).resolve(SectionKit::scheme(*this));
        SymbolCatalog::shared().draw(painter, rect(), m_symbol, yellow);
    }

private:
    QString m_symbol;
};

} // namespace

WeatherSection::WeatherSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    m_progress = new Spinner(Spinner::Size::small, this);
    layout->addWidget(m_progress, 0, Qt::AlignLeft);

    m_reading = new QWidget(this);
    auto *reading = new QHBoxLayout(m_reading);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->setSpacing(Theme::defaultSpacing);
    m_symbol = new WeatherSymbol(m_reading);
    reading->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_value = new QLabel(m_reading);
    // The value is text from the store and is shown as it stands, without being read as markup.
    m_value->setTextFormat(Qt::PlainText);
    m_value->setFont(
        Theme::textFont(Theme::TextSize::hero, Theme::TextWeight::medium, Theme::TextFace::numeric));
    reading->addWidget(m_value, 0, Qt::AlignVCenter);
    reading->addStretch(1);
    layout->addWidget(m_reading);

    m_summary = new SpacedText(
        Theme::font(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard),
        summarySpacing, false, this);
    layout->addWidget(m_summary);

    m_failure = new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_failure->setFont(Theme::font(Theme::NamedStyle::caption));
    m_failure->setWordWrap(true);
    layout->addWidget(m_failure);

    m_current = new QPushButton(u"Use Current Location…"_s, this);
    layout->addWidget(m_current, 0, Qt::AlignLeft);
    layout->addWidget(
        captionLabel(u"Current-location weather sends your approximate coordinates to Open-Meteo."_s, this));

    m_city = new QLineEdit(this);
    m_city->setPlaceholderText(u"City, e.g. Chicago"_s);
    m_city->setAccessibleName(u"City"_s);
    layout->addWidget(m_city);
    m_cityNote = captionLabel(
        u"The city you choose is sent to Open-Meteo for weather. No location permission is needed."_s, this);
    layout->addWidget(m_cityNote);
    m_show = new ProminentButton(u"Show Weather"_s, this);
    layout->addWidget(m_show, 0, Qt::AlignLeft);
    m_refresh = new QPushButton(u"Refresh"_s, this);
    layout->addWidget(m_refresh, 0, Qt::AlignLeft);

    m_attribution = new LinkButton(u"Weather data by Open-Meteo"_s, this);
    layout->addWidget(m_attribution, 0, Qt::AlignLeft);

    connect(m_current, &QPushButton::clicked, this, &WeatherSection::useCurrentLocation);
    connect(m_show, &QPushButton::clicked, this, &WeatherSection::showCity);
    connect(m_city, &QLineEdit::textChanged, this, [this] { m_show->setEnabled(!m_city->text().isEmpty()); });
    connect(m_refresh, &QPushButton::clicked, this, &WeatherSection::refresh);
    connect(m_attribution, &QAbstractButton::clicked, this,
            [this] { WebBrowser::open(m_panel.store(), serviceAddress()); });
    connect(&m_panel, &WidgetPanel::changed, this, &WeatherSection::evaluate);
    // textChanged does not fire for a field that starts out empty, so the button's first state is
    // set by hand.
    m_show->setEnabled(false);
    evaluate();
}

QUrl WeatherSection::serviceAddress()
{
    return QUrl(u"https://open-meteo.com/"_s);
}

QLabel *WeatherSection::failure() const
{
    return m_failure;
}

bool WeatherSection::offersRefresh(const DockWidget &widget)
{
    // City "Chicago" with location "city", or with no location stored, gives true. The same city
    // with "current" gives false, and so does an empty or absent city.
    return !widget.options.value(WidgetOption::city).isEmpty()
        && widget.options.value(WidgetOption::weatherLocation) != "current"_L1;
}

void WeatherSection::useCurrentLocation()
{
    DockWidget changed = m_panel.widget();
    // The stored city stays in the options; the location alone takes it out of use.
    changed.options.insert(WidgetOption::weatherLocation, u"current"_s);
    // The choice is saved first, and the refresh then gets the same changed copy, so it does not
    // ask for the former place.
    m_panel.operations().update(changed);
    m_panel.operations().refresh(changed);
}

void WeatherSection::showCity()
{
    DockWidget changed = m_panel.widget();
    // Needed as well as the city: with "current" left in place, offersRefresh() would stay false
    // and the form would not give way to Refresh.
    changed.options.insert(WidgetOption::weatherLocation, u"city"_s);
    changed.options.insert(WidgetOption::city, m_city->text());
    m_panel.operations().update(changed);
    m_panel.operations().refresh(changed);
}

void WeatherSection::refresh()
{
    m_panel.operations().refresh(m_panel.widget());
}

void WeatherSection::evaluate()
{
    const QHash<QUuid, RemoteValue> &remote = m_panel.store().remote();
    const auto found = remote.constFind(m_panel.id());
    const bool held = found != remote.cend();
    // With no entry for this widget, a default value stands in, so the texts below can be set
    // without a further check.
    const RemoteValue value = held ? *found : RemoteValue {};
    m_progress->setBusy(held && value.loading);
    // An entry may be held without a value, for instance while it is loading, and then the symbol
    // and number stay hidden.
    const bool reading = held && value.value.has_value();
    m_reading->setVisible(reading);
    if (reading) {
        static_cast<WeatherSymbol *>(m_symbol)->setSymbol(value.symbol);
        m_value->setText(*value.value);
    }
    // A failed refresh may leave an earlier value in the entry. The number then stays in view,
    // while the failure line takes the place of the summary.
    m_summary->setVisible(reading && !value.failed);
    m_summary->setText(value.detail);
    m_failure->setVisible(held && value.failed);
    m_failure->setText(value.subtitle);

    // Once a named city is in use, Refresh stands in for the form; "Use Current Location…"
    // brings the form back.
    const bool form = !offersRefresh(m_panel.widget());
    // The current-location button is not among these, so it can be clicked whether the form or
    // Refresh is showing.
    m_city->setVisible(form);
    m_cityNote->setVisible(form);
    m_show->setVisible(form);
    m_refresh->setVisible(!form);
}
