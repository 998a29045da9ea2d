/*
 * Builds the Dock page: a few settings bound to the configuration, then a line with the count of
 * widgets and a list with one row for each widget of the active profile. A follower passes
 * configurations to showWidgets, which rebuilds the rows when the widgets differ from those last
 * shown. The row buttons change the store or emit a signal and never edit the list themselves; the
 * rows change when the new configuration comes back.
 */
#include "ui/settings/DockSection.h"

#include "model/catalog/Catalog.h"
#include "model/common/CountText.h"
#include "model/common/DisplayText.h"
#include "model/settings/SettingsChoices.h"
#include "model/settings/SettingsMetrics.h"
#include "model/settings/SettingsSections.h"
#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsTile.h"
#include "ui/theme/AssetIcon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SettingsMetrics;

namespace {

// A widget kind's icon, square.
class KindIcon : public QWidget
{
public:
    KindIcon(const WidgetDefinition &definition, QWidget *parent)
        : QWidget(parent)
        , m_icon(definition, widgetIconSide)
    {
        setFixedSize(widgetIconSide, widgetIconSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scheme is read from the palette at each paint, so a change between light and dark
        // needs no state here.
        m_icon.paint(painter, QRectF(rect()), Theme::scheme(palette()));
    }

private:
    AssetIcon m_icon;
};

// A title on the widget itself wins; an empty one falls back to the name the catalog gives its
// kind.
QString widgetName(const DockWidget &widget)
{
    return widget.title.isEmpty() ? Catalog::find(widget.kind).name : widget.title;
}

} // namespace

// Members are initialised in the order the class declares them, and m_listLayout is built on
// m_list, so m_list has to stay declared before it.
DockSection::DockSection(AppStore &store, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(u"Dock"_s).cardSpacing, parent)
    , m_count(textLabel(QString(), Theme::NamedStyle::headline, this))
    , m_add(new ProminentButton(u"Add Widgets…"_s, this))
    , m_list(new QWidget(this))
    , m_listLayout(new QVBoxLayout(m_list))
{
    // One choice for two fields, written together so the dock never sees half of it.
    add(choice(u"Running apps"_s,
               { { u"Don't show"_s, u"none"_s },
                 { u"Left side"_s, u"left"_s },
                 { u"Before apps"_s, u"beforeApps"_s },
                 { u"After apps"_s, u"afterApps"_s },
                 { u"Right side"_s, u"right"_s } },
               { &SettingsChoices::runningApps,
                 [](DockConfiguration &c, const QString &value) {
                     // withRunningApps returns a whole configuration, which replaces the one being
                     // changed in a single assignment.
                     c = SettingsChoices::withRunningApps(c, value);
                 } },
               &m_runningApps));
    add(toggleCard(
        u"Window previews"_s,
        u"Show captured windows in the App Switcher. Covered windows are pictured only under a compositing manager."_s,
        SettingBinding<bool>::desktop(&DesktopOptions::windowPreviews)));
    add(toggleCard(u"Show pinned windows"_s,
                   u"Keep your pinned windows in the dock, including after their app reopens."_s,
                   SettingBinding<bool>::desktop(&DesktopOptions::showPinnedWindows)));
    add(toggleCard(u"Open folders in the file manager"_s,
                   u"Open pinned folders directly instead of their gallery."_s,
                   SettingBinding<bool>::field(&DockConfiguration::foldersInFinder)));

    auto *countLine = new QWidget(this);
    auto *line = new QHBoxLayout(countLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Theme::defaultSpacing);
    line->addWidget(m_count);
    line->addStretch();
    line->addWidget(m_add);
    add(countLine);
    // The section only passes the request on; whoever is connected to the signal decides how
    // widgets are added.
    connect(m_add, &QPushButton::clicked, this, &DockSection::addWidgetsRequested);

    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(cardSpacing);
    add(m_list);

    follow([this](const DockConfiguration &configuration) { showWidgets(configuration); });
}

// Updates the count line each time, as the profile's name can change while its widgets do not, and
// then rebuilds the rows if it has to.
void DockSection::showWidgets(const DockConfiguration &configuration)
{
    // If the active index names no profile, value gives a default one instead of failing.
    const DockProfile profile = configuration.profiles.value(configuration.activeIndex());
    m_count->setText(DisplayText::clipped(profile.name) + u" · "_s
                     + CountText::of(profile.widgets.size(), u"widget"_s, u"widgets"_s));
    // Settings elsewhere, such as the dock's scale, also arrive here, and equal lists keep their
    // rows and with them the keyboard focus. With no rows the rest runs even for equal lists,
    // which costs nothing for an empty profile.
    if (profile.widgets == m_shown && !m_rows.isEmpty()) {
        return;
    }
    m_shown = profile.widgets;
    for (const Row &row : std::as_const(m_rows)) {
        // The name's parent is the row's tile, so the entire row goes with it. Deletion is
        // deferred because this can run inside a click of one of the row's own buttons, for
        // example when Move up changes the order.
        row.name->parentWidget()->deleteLater();
    }
    m_rows.clear();
    for (const DockWidget &widget : profile.widgets) {
        m_rows.append(makeRow(widget));
    }
}

// Builds one tile, appends it to the list's layout and returns pointers to its parts. The tile
// belongs to m_list, not to the Row, so dropping a Row from m_rows deletes no widget.
DockSection::Row DockSection::makeRow(const DockWidget &widget)
{
    auto *tile = new SettingsTile(widgetRowPadding, widgetRowRadius, m_list);
    Row row;
    row.widget = widget.id;
    row.name = textLabel(widgetName(widget), Theme::TextSize::body, Theme::TextWeight::regular,
                         Theme::TextFace::standard, tile);
    row.up = new SymbolPushButton(u"arrow.up"_s, tile);
    row.up->setAccessibleName(u"Move up"_s);
    row.up->setToolTip(u"Move up"_s);
    row.down = new SymbolPushButton(u"arrow.down"_s, tile);
    row.down->setAccessibleName(u"Move down"_s);
    row.down->setToolTip(u"Move down"_s);
    row.edit = new QPushButton(u"Edit"_s, tile);
    row.remove = new SymbolPushButton(u"minus.circle"_s, tile);
    row.remove->setAccessibleName(u"Remove widget"_s);
    row.remove->setToolTip(u"Remove widget"_s);
    tile->line()->addWidget(new KindIcon(Catalog::find(widget.kind), tile));
    tile->line()->addWidget(row.name, 1);
    tile->line()->addWidget(row.up);
    tile->line()->addWidget(row.down);
    tile->line()->addWidget(row.edit);
    tile->line()->addWidget(row.remove);
    m_listLayout->addWidget(tile);

    // The buttons capture the widget's id and not its position, so they still mean the same widget
    // after the order changes.
    const QUuid id = widget.id;
    connect(row.up, &QAbstractButton::clicked, this, [this, id] { store().move(id, -1); });
    connect(row.down, &QAbstractButton::clicked, this, [this, id] { store().move(id, 1); });
    connect(row.remove, &QAbstractButton::clicked, this, [this, id] { store().remove(id); });
    // Edit carries a copy of the widget as it was when the row was made. Rows are made again when
    // the list compares different, which keeps that copy in step.
    connect(row.edit, &QPushButton::clicked, this, [this, widget] { Q_EMIT editRequested(widget); });
    return row;
}
