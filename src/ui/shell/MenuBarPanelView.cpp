/*
 * Draws the status panel's whole content and handles its clicks without child widgets. One
 * function, compose, walks the sections from top to bottom: with a painter it paints, without one
 * it only measures, and both ways it rebuilds the list of clickable targets and the reading order.
 * Mouse events, tool tips and screen readers look controls up in those lists, so one such pass has
 * to come first. Changes in the store ask for a new size and a repaint, which lays the content out
 * again. A click ends in activate, which changes the store or emits a signal for the panel's
 * owner.
 */
#include "ui/shell/MenuBarPanelView.h"

#include "model/catalog/Catalog.h"
#include "model/common/DisplayText.h"
#include "model/shell/MenuBarSummary.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/handover/DesktopDock.h"
#include "store/AppStore.h"
#include "ui/settings/LayoutDiagram.h"
#include "ui/shell/MenuBarPanelAccessible.h"
#include "ui/theme/PressFeedback.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

using Theme::TextFace;
using Theme::TextSize;
using Theme::TextWeight;

namespace {

constexpr double padding = 16;
// The column between the side paddings: the panel's width less 32.
constexpr double contentWidth = MenuBarPanelView::panelWidth - 2 * padding;
constexpr double sectionSpacing = 12;
constexpr double layoutSpacing = 4;
// A layout's diagram, 36 × 30 points, padded by 2 on every side.
constexpr double layoutWidth = 36 + 2 * 2;
constexpr double layoutHeight = 30 + 2 * 2;

const TextStyle titleStyle { TextSize::heading, TextWeight::bold, TextFace::rounded };
const TextStyle summaryStyle { TextSize::caption, TextWeight::regular, TextFace::standard };
const TextStyle headingStyle { TextSize::micro, TextWeight::bold, TextFace::standard };
const TextStyle detailStyle { TextSize::micro, TextWeight::regular, TextFace::standard };
const TextStyle pillStyle { TextSize::caption, TextWeight::semibold, TextFace::standard };
const TextStyle nameStyle { TextSize::caption, TextWeight::medium, TextFace::standard };
const TextStyle rowStyle { TextSize::body, TextWeight::regular, TextFace::standard };

struct ActionRow
{
    const char *title;
    const char *symbol;
    ShellCommand command;
};

// Drawn in this order. The titles are decoded as UTF-8 because of their ellipsis, the symbol names
// as Latin-1. controlName and commandFrame find a row by its command, so each command may stand
// here once only.
constexpr ActionRow actionRows[] = {
    { "Add Widgets…", "plus.square.on.square", ShellCommand::library },
    { "Folder Icons…", "folder.badge.gearshape", ShellCommand::folderIcons },
    { "Check for Updates…", "arrow.triangle.2.circlepath", ShellCommand::updates },
    { "Restore the Desktop Dock", "arrow.uturn.backward", ShellCommand::restoreDock },
    { "Quit Halvorn", "power", ShellCommand::quit },
};

// A colour of the text's ink at an opacity: white on the dark panel, black on the light one.
QColor inkAt(ColorScheme scheme, double alpha)
{
    QColor color = ThemeColor::primary().resolve(scheme);
    color.setAlphaF(float(alpha));
    return color;
}

// The name a failed widget is listed by.
QString widgetName(const DockWidget &widget)
{
    // The widget's own title comes first, clipped; without one the catalog's name for its kind
    // stands in.
    if (!widget.title.isEmpty()) {
        return DisplayText::clipped(widget.title);
    }
    return Catalog::find(widget.kind).name;
}

} // namespace

MenuBarPanelView::MenuBarPanelView(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_press(new PressFeedback(this))
{
    // The factory has to be in place before a screen reader asks for this view, also when the view
    // is made without its usual owner.
    MenuBarPanelAccessible::install();
    // Without tracking, moves arrive only while a button is held, and the rows would not light up
    // under the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    for (auto signal :
         { &AppStore::configChanged, &AppStore::layoutChanged, &AppStore::runningAppsChanged }) {
        connect(&m_store, signal, this, [this] {
            // The height can change with the content, so the size hint is announced as changed
            // along with the repaint.
            updateGeometry();
            update();
        });
    }
    connect(&m_store, &AppStore::remoteChanged, this, [this] {
        updateGeometry();
        update();
    });
}

ColorScheme MenuBarPanelView::scheme() const
{
    return Theme::scheme(palette());
}

QSize MenuBarPanelView::sizeHint() const
{
    // Measuring runs the full layout, which refills the target and reading lists; hence the cast
    // in a const method. It also means that asking for the size replaces the entries other code
    // may point to.
    const double height = const_cast<MenuBarPanelView *>(this)->compose(nullptr);
    // Rounded up, so a height of 400.2 gives 401 and the last fraction is not cut off.
    return QSize(int(panelWidth), int(std::ceil(height)));
}

void MenuBarPanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme colors = scheme();
    // The panel's material: the window colour, nearly opaque, with a faint outline.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor material = ThemeColor::canvas().resolve(colors);
    material.setAlphaF(0.97f);
    // The pen is 1 wide and centred on a path half a point inside the edge, so the line lies
    // wholly within the widget. An alpha of 26 out of 255 is about a tenth.
    painter.setPen(QPen(colors == ColorScheme::dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26), 1));
    painter.setBrush(material);
    painter.drawPath(ContinuousCorners::roundedRect(outline, cornerRadius));
    // After the material, so that the content lies over it.
    compose(&painter);
}

// Lays out the content and returns its height; a null painter means measure only. Both passes must
// reach the same positions, so each step of y and each addText or addTarget stands outside the
// painter checks, or the window's size and the click areas would part from what is drawn. The two
// lists are rebuilt on each call, so an index or pointer into them holds only until the next one.
double MenuBarPanelView::compose(QPainter *painter)
{
    const ColorScheme colors = scheme();
    const QColor primary = ThemeColor::primary().resolve(colors);
    const QColor muted = ThemeColor::muted().resolve(colors);
    const QColor electric = ThemeColor::electric().resolve(colors);
    const QColor faintFill = inkAt(colors, 0.06);
    SymbolCatalog &symbols = SymbolCatalog::shared();
    const DockConfiguration &configuration = m_store.config();
    // Taken once, so the header's count and the list of failing widgets speak of the same set.
    const QList<DockWidget> displayed = m_store.displayedWidgets();

    m_targets.clear();
    m_reading.clear();
    // Counts the action rows alone, as mouseMoveEvent does, so that it can be compared with
    // m_hoveredRow.
    int rowIndex = 0;
    double y = padding;
    const double left = padding;

    // Moves y on by 13: the line of 1 and the spacing of 12 below it. The space above comes from
    // the section before.
    auto separator = [&] {
        if (painter) {
            painter->fillRect(QRectF(left, y, contentWidth, 1), inkAt(colors, 0.14));
        }
        y += 1 + sectionSpacing;
    };
    // A heading enters the reading order as well, so a screen reader meets it before the controls
    // it names. The gap below is left to the caller.
    auto heading = [&](const QString &text) {
        const double h = headingStyle.lineHeight();
        addText(QRectF(left, y, contentWidth, h), text);
        if (painter) {
            headingStyle.drawLine(*painter, QRectF(left, y, contentWidth, h), text, muted, Qt::AlignLeft);
        }
        y += h;
    };

    // Header: icon, title and summary, the settings button.
    {
        const double titleHeight = titleStyle.lineHeight();
        const double summaryHeight = summaryStyle.lineHeight();
        const double textHeight = titleHeight + 2 + summaryHeight;
        // At least as tall as the icon, with the other parts centred in it: a text block of 26
        // gives a row of 30 and starts 2 down, while one of 36 sets the height and moves the icon
        // 3 down.
        const double rowHeight = std::max(30.0, textHeight);
        const QRectF gear(left + contentWidth - 26, y + (rowHeight - 26) / 2, 26, 26);
        const QRectF icon(left, y + (rowHeight - 30) / 2, 30, 30);
        const double textLeft = icon.right() + 12;
        // What the icon and the gear leave, with 12 free on either side: the content width less
        // 80.
        const double textWidth = gear.left() - 12 - textLeft;
        const double top = y + (rowHeight - textHeight) / 2;
        const QRectF titleLine(textLeft, top, textWidth, titleHeight);
        const QRectF summaryLine(textLeft, top + titleHeight + 2, textWidth, summaryHeight);
        const QString summary = MenuBarSummary::line(configuration.layout, displayed.size(),
                                                     DisplayText::clipped(m_store.profile().name),
                                                     configuration.profiles.size());
        addText(titleLine, QStringLiteral("Halvorn"));
        addText(summaryLine, summary);
        if (painter) {
            Theme::appIcon().paint(painter, icon.toRect());
            titleStyle.drawLine(*painter, titleLine, QStringLiteral("Halvorn"), primary, Qt::AlignLeft);
            summaryStyle.drawLine(*painter, summaryLine, summary, muted, Qt::AlignLeft);
        }
        // The circle and its symbol are drawn between addTarget and pressEnd, so the press effect
        // takes hold of both.
        const Target target { Target::Kind::gear, gear };
        addTarget(painter, target);
        if (painter) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(faintFill);
            painter->drawEllipse(gear);
            // The gear is a symbol of the body text, centred on its circle.
            const double side = SymbolCatalog::side(Theme::pointSize(TextSize::body));
            symbols.draw(*painter,
                         QRectF(gear.center().x() - side / 2, gear.center().y() - side / 2, side, side),
                         QStringLiteral("gearshape"), primary);
        }
        pressEnd(painter, target);
        y += rowHeight + sectionSpacing;
    }

    separator();

    // LAYOUT: one button per layout, each keeping its size; the row, centred, reaches a little
    // past the column on either side, and stays inside the panel.
    {
        heading(QStringLiteral("LAYOUT"));
        y += 6;
        const QList<DockLayout> &layouts = allDockLayouts();
        // One gap fewer than there are buttons: five layouts would take 5 × 40 + 4 × 4 = 216. A
        // row wider than the column makes the offset below negative, which spreads the excess
        // evenly to both sides.
        const double rowWidth
            = double(layouts.size()) * layoutWidth + double(layouts.size() - 1) * layoutSpacing;
        double x = left + (contentWidth - rowWidth) / 2;
        for (const DockLayout layout : layouts) {
            const QRectF button(x, y, layoutWidth, layoutHeight);
            Target target { Target::Kind::layout, button };
            target.layout = layout;
            addTarget(painter, target);
            if (painter) {
                const bool current = layout == configuration.layout;
                painter->setPen(Qt::NoPen);
                painter->setBrush(current ? electric : faintFill);
                painter->drawPath(ContinuousCorners::roundedRect(button, 4));
                // Inset by the 2 points of padding, which leaves the diagram its 36 × 30.
                LayoutDiagram::draw(*painter, button.adjusted(2, 2, -2, -2), layout, colors, current);
            }
            pressEnd(painter, target);
            x += layoutWidth + layoutSpacing;
        }
        y += layoutHeight + 6;
        QString text = detail(configuration.layout);
        const bool desktopDock = DesktopDock::session() != DesktopDock::Kind::none;
        // The note goes on a line of its own under the layout's description and is measured with
        // it, so the panel grows by the lines it needs.
        if (const std::optional<QString> note = handOverNote(configuration.layout, desktopDock)) {
            text += QLatin1Char('\n') + *note;
        }
        const QFontMetricsF metrics(detailStyle.font());
        // Wrapped at the content width; the 1000 is only room to measure in, and the height used
        // is the text's own. The drawing below has to keep the same font, width and flag, or the
        // lines would break elsewhere than measured.
        const QRectF box = metrics.boundingRect(QRectF(left, y, contentWidth, 1000), Qt::TextWordWrap, text);
        addText(QRectF(left, y, contentWidth, box.height()), text);
        if (painter) {
            painter->setFont(detailStyle.font());
            painter->setPen(muted);
            painter->drawText(QRectF(left, y, contentWidth, box.height()), Qt::TextWordWrap, text);
        }
        y += box.height() + sectionSpacing;
    }

    // PROFILES, with two or more.
    if (configuration.profiles.size() >= 2) {
        // With a single profile the separator is left out too, so no empty section shows.
        separator();
        heading(QStringLiteral("PROFILES"));
        y += 6;
        const QUuid active = m_store.profile().id;
        const double pillHeight = pillStyle.lineHeight() + 8;
        double x = left;
        for (const DockProfile &profile : configuration.profiles) {
            // The name's width plus the 12 on each side that the text is inset by below. The
            // height holds the line with 4 above and below it.
            const QRectF pill(x, y, pillStyle.width(profile.name) + 24, pillHeight);
            Target target { Target::Kind::profile, pill };
            // Kept by id, not by place in the list, so the target still means the same profile
            // after the list changes.
            target.profile = profile.id;
            addTarget(painter, target);
            if (painter) {
                const bool current = profile.id == active;
                painter->setPen(Qt::NoPen);
                painter->setBrush(current ? electric : faintFill);
                painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
                pillStyle.drawLine(*painter, pill.adjusted(12, 0, -12, 0), profile.name,
                                   current ? QColor(Qt::white) : primary);
            }
            pressEnd(painter, target);
            x = pill.right() + 4;
        }
        y += pillHeight + sectionSpacing;
    }

    // NEEDS ATTENTION: widgets on the dock whose last load failed.
    QList<QPair<DockWidget, RemoteValue>> failing;
    const QHash<QUuid, RemoteValue> &remote = m_store.remote();
    for (const DockWidget &widget : displayed) {
        const auto value = remote.constFind(widget.id);
        // A widget with no entry in the remote values counts as not failing.
        if (value != remote.cend() && value->failed) {
            failing.append({ widget, *value });
        }
    }
    if (!failing.isEmpty()) {
        separator();
        heading(QStringLiteral("NEEDS ATTENTION"));
        y += 4;
        const QColor orange = ThemeColor::hue(ThemeColor::Hue::orange).resolve(colors);
        const double rowHeight = nameStyle.lineHeight();
        // Only the first few are listed; the line after the loop is given the full count to speak
        // for the others.
        for (qsizetype i = 0; i < std::min(failing.size(), MenuBarSummary::attentionRows); ++i) {
            const QString reason = failing.at(i).second.subtitle.isEmpty() ? QStringLiteral("Update failed")
                                                                           : failing.at(i).second.subtitle;
            // Read out as one sentence with the full reason, though the name and the reason are
            // drawn apart and share the width.
            addText(QRectF(left, y, contentWidth, rowHeight),
                    widgetName(failing.at(i).first) + QStringLiteral(": ") + reason);
            if (painter) {
                // The reason gets its own width but at most half the column, so a long one cannot
                // push the name out; the name takes what remains after the symbol and two gaps of
                // 6.
                const double reasonWidth = std::min(detailStyle.width(reason), contentWidth / 2);
                const double symbolSide = SymbolCatalog::side(Theme::pointSize(TextSize::micro));
                symbols.draw(*painter, QRectF(left, y + (rowHeight - symbolSide) / 2, symbolSide, symbolSide),
                             QStringLiteral("exclamationmark.triangle.fill"), orange);
                const double nameLeft = left + symbolSide + 6;
                nameStyle.drawLine(
                    *painter,
                    QRectF(nameLeft, y, contentWidth - (nameLeft - left) - reasonWidth - 6, rowHeight),
                    widgetName(failing.at(i).first), primary, Qt::AlignLeft);
                detailStyle.drawLine(*painter,
                                     QRectF(left + contentWidth - reasonWidth, y, reasonWidth, rowHeight),
                                     reason, muted, Qt::AlignRight);
            }
            y += rowHeight + 4;
        }
        if (const std::optional<QString> more = MenuBarSummary::moreLine(failing.size())) {
            addText(QRectF(left, y, contentWidth, detailStyle.lineHeight()), *more);
            if (painter) {
                detailStyle.drawLine(*painter, QRectF(left, y, contentWidth, detailStyle.lineHeight()), *more,
                                     muted, Qt::AlignLeft);
            }
            y += detailStyle.lineHeight() + 4;
        }
        // The last line has already added 4, so the section ends with the usual 12 below it.
        y += sectionSpacing - 4;
    }

    // The action rows, Quit set apart.
    separator();
    const double rowHeight = rowStyle.lineHeight() + 12;
    for (const ActionRow &action : actionRows) {
        // The row above has left 2, so the line gets 4 above it, and the 2 + 2 after it give 4
        // below. It goes wherever the quit row stands in the table.
        if (action.command == ShellCommand::quit) {
            y += 2;
            if (painter) {
                painter->fillRect(QRectF(left, y, contentWidth, 1), inkAt(colors, 0.14));
            }
            y += 1 + 2 + 2;
        }
        const QRectF row(left, y, contentWidth, rowHeight);
        Target target { Target::Kind::row, row };
        target.command = action.command;
        addTarget(painter, target);
        if (painter) {
            const bool hovered = rowIndex == m_hoveredRow;
            if (hovered) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(electric);
                painter->drawPath(ContinuousCorners::roundedRect(row, 6));
            }
            const QColor ink = hovered ? QColor(Qt::white) : primary;
            const double side = SymbolCatalog::side(Theme::pointSize(TextSize::caption));
            symbols.draw(*painter, QRectF(row.left() + 6, row.center().y() - side / 2, 16, side),
                         QString::fromLatin1(action.symbol), ink);
            // Starts 34 in: a margin of 6, the symbol's 16 and a gap of 12; the right margin is 6.
            rowStyle.drawLine(*painter, row.adjusted(6 + 16 + 12, 0, -6, 0), QString::fromUtf8(action.title),
                              ink, Qt::AlignLeft);
        }
        pressEnd(painter, target);
        y += rowHeight + 2;
        ++rowIndex;
    }
    // Takes back the gap of 2 added after the last row, so the bottom padding is a full 16.
    return y - 2 + padding;
}

QRectF MenuBarPanelView::commandFrame(ShellCommand command) const
{
    // The gear answers for the settings command, which has no row in the table. The result is
    // empty for a command without a control, and for any command before the first layout pass.
    for (const Target &target : m_targets) {
        const bool row = target.kind == Target::Kind::row && target.command == command;
        const bool gear = target.kind == Target::Kind::gear && command == ShellCommand::settings;
        if (row || gear) {
            return target.rect;
        }
    }
    return {};
}

QRectF MenuBarPanelView::layoutFrame(DockLayout layout) const
{
    for (const Target &target : m_targets) {
        if (target.kind == Target::Kind::layout && target.layout == layout) {
            return target.rect;
        }
    }
    return {};
}

QRectF MenuBarPanelView::controlFrame(int index) const
{
    return index >= 0 && index < m_targets.size() ? m_targets.at(index).rect : QRectF();
}

double MenuBarPanelView::pressScale(int index) const
{
    if (index < 0 || index >= m_targets.size()) {
        return 1;
    }
    // A control without a press key, which is an action row, stays at full size.
    const std::optional<QString> key = pressKey(m_targets.at(index));
    return key ? m_press->scale(*key) : 1;
}

QString MenuBarPanelView::controlName(int index) const
{
    if (index < 0 || index >= m_targets.size()) {
        return {};
    }
    const Target &target = m_targets.at(index);
    switch (target.kind) {
    case Target::Kind::gear:
        return QStringLiteral("Settings");
    case Target::Kind::layout:
        return title(target.layout);
    case Target::Kind::profile:
        // Looked up in the present configuration, so a renamed profile gives its new name and one
        // removed since the last layout gives an empty one.
        for (const DockProfile &profile : m_store.config().profiles) {
            if (profile.id == target.profile) {
                return DisplayText::clipped(profile.name);
            }
        }
        return {};
    case Target::Kind::row:
        for (const ActionRow &action : actionRows) {
            if (action.command == target.command) {
                return QString::fromUtf8(action.title);
            }
        }
        return {};
    }
    return {};
}

void MenuBarPanelView::pressControl(int index)
{
    // Takes the same path as a click, without the press effect. An index past the end, as a caller
    // may hold after the list grew shorter, does nothing.
    if (index >= 0 && index < m_targets.size()) {
        activate(m_targets.at(index));
    }
}

int MenuBarPanelView::pressedControl() const
{
    if (!m_pressed) {
        return -1;
    }
    // Searched by identity, since a new layout during the press may have moved the control to
    // another index. Gives -1 if it is no longer there.
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        if (m_targets.at(i).sameControl(*m_pressed)) {
            return int(i);
        }
    }
    return -1;
}

MenuBarPanelView::Readable MenuBarPanelView::readable(int index) const
{
    if (index < 0 || index >= m_reading.size()) {
        return {};
    }
    const Reading &reading = m_reading.at(index);
    if (reading.control < 0) {
        return { reading.rect, reading.text };
    }
    // In range because compose clears and fills both lists together. The reading entry holds no
    // text for a control; the name is worked out here from the target.
    const Target &target = m_targets.at(reading.control);
    Readable control { target.rect, controlName(reading.control), reading.control };
    if (target.kind == Target::Kind::layout) {
        control.checkable = true;
        // The state comes from the store and not from the last painting, so it is current even
        // before the repaint.
        control.checked = target.layout == m_store.config().layout;
    } else if (target.kind == Target::Kind::profile) {
        control.checkable = true;
        control.checked = target.profile == m_store.profile().id;
    }
    return control;
}

void MenuBarPanelView::addText(const QRectF &rect, const QString &text)
{
    m_reading.append({ rect, text });
}

void MenuBarPanelView::addTarget(QPainter *painter, const Target &target)
{
    // Appended before the target itself, so the list's size is the index the target is about to
    // take. Swapping the two lines would point each entry at the control after it.
    m_reading.append({ target.rect, {}, int(m_targets.size()) });
    m_targets.append(target);
    if (!painter) {
        return;
    }
    // Saved for action rows too, though they get no effect, because pressEnd restores for each
    // target. A target added without its pressEnd would leave the painter's states out of step.
    painter->save();
    if (const std::optional<QString> key = pressKey(target)) {
        m_press->apply(*painter, *key, target.rect);
    }
}

std::optional<QString> MenuBarPanelView::pressKey(const Target &target)
{
    // Names the control by what it stands for, so an effect under way carries on across new
    // layouts. The prefixes keep the kinds apart.
    switch (target.kind) {
    case Target::Kind::gear:
        return QStringLiteral("gear");
    case Target::Kind::layout:
        return QStringLiteral("layout:") + toString(target.layout);
    case Target::Kind::profile:
        return QStringLiteral("profile:") + target.profile.toString();
    case Target::Kind::row:
        // The rows show no pressed state of their own: their hover fill says where a click goes.
        return std::nullopt;
    }
    return std::nullopt;
}

void MenuBarPanelView::pressEnd(QPainter *painter, const Target &)
{
    // Undoes the save in addTarget, and with it the pen, brush and any press effect set in
    // between. When only measuring nothing was saved.
    if (painter) {
        painter->restore();
    }
}

const MenuBarPanelView::Target *MenuBarPanelView::targetAt(const QPointF &point) const
{
    // Null between controls; where two overlap, the one laid out first wins. The pointer leads
    // into m_targets and is good only until the next layout pass.
    for (const Target &target : m_targets) {
        if (target.rect.contains(point)) {
            return &target;
        }
    }
    return nullptr;
}

void MenuBarPanelView::mouseMoveEvent(QMouseEvent *event)
{
    // The result is a place among the action rows alone, starting at 0, or -1 when the pointer is
    // over none; the gear, layouts and profiles before them are not counted.
    int hovered = -1;
    int row = 0;
    for (const Target &target : std::as_const(m_targets)) {
        if (target.kind != Target::Kind::row) {
            continue;
        }
        if (target.rect.contains(event->position())) {
            hovered = row;
        }
        ++row;
    }
    // Repaints only when the pointer enters another row, not at every move within one.
    if (hovered != m_hoveredRow) {
        m_hoveredRow = hovered;
        update();
    }
}

void MenuBarPanelView::leaveEvent(QEvent *)
{
    // No move arrives from outside the view, so without this the last row would stay lit.
    if (m_hoveredRow != -1) {
        m_hoveredRow = -1;
        update();
    }
}

bool MenuBarPanelView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const Target *target = targetAt(help->pos());
        // targetAt points into m_targets itself, so the distance from its start is the index.
        // constData matters: it does not detach the list, which would move it away from the
        // pointer.
        const int index = target ? int(target - m_targets.constData()) : -1;
        if (index >= 0) {
            // The control's rectangle bounds the tip: Qt takes it away once the pointer leaves
            // that area, so it does not linger over a neighbour.
            QToolTip::showText(help->globalPos(), controlName(index), this, target->rect.toAlignedRect());
        } else {
            // Between controls a tip still on show is taken away, and ignoring the event tells Qt
            // that none was given here.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void MenuBarPanelView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (const Target *target = targetAt(event->position())) {
        // A copy and not the pointer, since the repaint asked for below rebuilds the list before
        // the button is released.
        m_pressed = *target;
        if (const std::optional<QString> key = pressKey(*target)) {
            m_press->press(*key, true);
        }
        update();
    }
}

void MenuBarPanelView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Read and cleared in one step, so the press ends here wherever the pointer is. The effect is
    // released by the key of the control that was pressed, not of the one now under the pointer.
    const std::optional<Target> pressed = std::exchange(m_pressed, std::nullopt);
    if (pressed) {
        if (const std::optional<QString> key = pressKey(*pressed)) {
            m_press->press(*key, false);
        }
        update();
    }
    const Target *target = targetAt(event->position());
    // A press that slid off its control before the release does nothing, as a button does.
    if (!target || (pressed && !pressed->sameControl(*target))) {
        return;
    }
    // A copy: the store's signals below lay the targets out again.
    activate(Target(*target));
}

// Carries out a control's action for the mouse and for pressControl alike. Only the action rows
// ask for the panel to close; a new layout or profile shows in the open panel through the store's
// signals.
void MenuBarPanelView::activate(const Target &hit)
{
    switch (hit.kind) {
    case Target::Kind::gear:
        Q_EMIT perform(ShellCommand::settings);
        break;
    case Target::Kind::layout: {
        // The whole configuration is copied, one field changed and the copy handed back, so the
        // other settings stay as they are.
        DockConfiguration configuration = m_store.config();
        configuration.layout = hit.layout;
        m_store.setConfig(configuration);
        break;
    }
    case Target::Kind::profile:
        m_store.selectProfile(hit.profile);
        break;
    case Target::Kind::row:
        // Dismissed first: MenuBarPanel hides its window on this signal, so the panel is off the
        // screen by the time the command opens anything.
        Q_EMIT dismiss();
        Q_EMIT perform(hit.command);
        break;
    }
}
