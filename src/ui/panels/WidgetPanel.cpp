#include "ui/panels/WidgetPanel.h"

#include "model/catalog/Catalog.h"
#include "model/common/DisplayText.h"
#include "model/diagnostics/ProbeCounters.h"
#include "store/AppStore.h"
#include "ui/panels/PanelDispatch.h"
#include "ui/panels/StorePanelOperations.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/AssetIcon.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileClock.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr double iconSize = 24;
constexpr int headerSpacing = 10;

// The kind's icon, drawn for the panel's scheme.
class KindIcon : public QWidget
{
public:
    explicit KindIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(int(iconSize), int(iconSize));
    }

    void setDefinition(const WidgetDefinition &definition)
    {
        m_definition = definition;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AssetIcon(m_definition, iconSize).paint(painter, rect(), Theme::scheme(palette()));
    }

private:
    WidgetDefinition m_definition;
};

// The widget's name in the header: a long one ends in "…" before the settings button, and shows
// whole in its tool tip.
class HeaderTitle : public QLabel
{
public:
    explicit HeaderTitle(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

    // What the header shows in the room it has.
    QString shown() const { return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            if (shown() != text()) {
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
            } else {
                QToolTip::hideText();
                event->ignore();
            }
            return true;
        }
        return QLabel::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        painter.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), shown());
    }
};

} // namespace

WidgetPanel::WidgetPanel(const QUuid &id, AppStore &store, std::optional<DockWidget> fallback,
                         QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_store(store)
    , m_fallback(std::move(fallback))
    , m_storeOperations(std::make_unique<StorePanelOperations>(store))
    , m_operations(m_storeOperations.get())
{
    setAutoFillBackground(true);
    setFixedWidth(int(panelWidth));
    setMinimumHeight(int(minimumHeight));
    setMaximumHeight(int(maximumHeight));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(margin), int(margin), int(margin), int(margin));
    layout->setSpacing(sectionSpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    auto *icon = new KindIcon(this);
    m_icon = icon;
    m_title = new HeaderTitle(this);
    m_title->setFont(
        Theme::textFont(Theme::TextSize::title, Theme::TextWeight::bold, Theme::TextFace::rounded));
    // A symbol of the panel's text size, drawn in the panel's text colour whatever scheme the
    // panel is given later.
    auto *settings = new SymbolButton(u"slider.horizontal.3"_s, ThemeColor::primary(),
                                      SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body)), this);
    settings->setToolTip(u"Widget settings"_s);
    settings->setAccessibleName(u"Widget settings"_s);
    connect(settings, &QAbstractButton::clicked, this, [this] { Q_EMIT editRequested(widget()); });
    header->addWidget(icon);
    header->addWidget(m_title, 1);
    header->addWidget(settings);
    layout->addLayout(header);

    m_divider = new Divider(this);
    layout->addWidget(m_divider);

    m_layout = layout;
    layout->addStretch(1);

    // Whatever the store publishes may change what a section shows.
    connect(&m_store, &AppStore::configChanged, this, &WidgetPanel::evaluate);
    connect(&m_store, &AppStore::remoteChanged, this, [this](const QUuid &widget) {
        if (widget == m_id) {
            evaluate();
        }
    });
    connect(&m_store, &AppStore::runningAppsChanged, this, &WidgetPanel::evaluate);
    connect(&m_store, &AppStore::eventsChanged, this, &WidgetPanel::evaluate);
    connect(&m_store, &AppStore::remindersChanged, this, &WidgetPanel::evaluate);
    connect(&m_store, &AppStore::recordingChanged, this, &WidgetPanel::evaluate);
    connect(&m_store, &AppStore::photoChanged, this, &WidgetPanel::evaluate);
    // The date a section shows moves when the wall clock is set or the time zone changes.
    connect(&TileClock::of(m_store), &TileClock::reset, this, &WidgetPanel::evaluate);
    evaluate();
}

WidgetPanel::~WidgetPanel()
{
    // Sections stop their work when hidden and read the panel while doing so: they must be hidden
    // now, while the panel is whole, not by the base class's destructor once its parts are gone.
    hide();
}

void WidgetPanel::setOperations(PanelOperations *operations)
{
    m_operations = operations ? operations : m_storeOperations.get();
}

int WidgetPanel::topAreaBottom() const
{
    return m_divider->geometry().top();
}

DockWidget WidgetPanel::widget() const
{
    for (const DockWidget &candidate : m_store.widgets()) {
        if (candidate.id == m_id) {
            return candidate;
        }
    }
    if (m_fallback) {
        return *m_fallback;
    }
    return DockWidget { m_placeholder, u"notesLatest"_s, {}, {} };
}

QDateTime WidgetPanel::now() const
{
    return m_store.now();
}

void WidgetPanel::evaluate()
{
    ProbeCounters::bump(Probe::panelBody);
    const DockWidget shown = widget();
    const WidgetDefinition definition = Catalog::find(shown.kind);
    static_cast<KindIcon *>(m_icon)->setDefinition(definition);
    m_title->setText(shown.title.isEmpty() ? definition.name : DisplayText::clipped(shown.title));

    // A section is made once for its row and keeps its entry fields while the row stays.
    const QString section = PanelDispatch::row(shown);
    if (!m_content || section != m_section) {
        // The old section may be the sender of the change that brought us here.
        if (m_content) {
            m_layout->removeWidget(m_content);
            m_content->hide();
            m_content->deleteLater();
        }
        m_section = section;
        m_content = PanelDispatch::make(section, *this, this);
        m_layout->insertWidget(m_layout->count() - 1, m_content);
        return;
    }
    Q_EMIT changed();
}
