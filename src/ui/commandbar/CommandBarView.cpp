#include "ui/commandbar/CommandBarView.h"

#include "platform/Clock.h"
#include "platform/painting/ContinuousCorners.h"
#include "platform/painting/DevicePixels.h"
#include "services/commandbar/CommandBarModel.h"
#include "ui/commandbar/CommandBarList.h"
#include "ui/commandbar/StretchedImage.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/ThemeColor.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using Theme::TextFace;
using Theme::TextSize;
using Theme::TextWeight;

namespace {

constexpr double rowPadding = 16;
constexpr double rowSpacing = 12;
// The magnifying glass is drawn at 20 points: the row's spacing counts from its ink, not from the
// box the glyph is drawn in.
const double glyphSide = SymbolCatalog::side(20);

QString glass()
{
    return QStringLiteral("magnifyingglass");
}

// The box the glass is drawn in: its ink starts at the row's padding and is centred on the row.
QRectF glassBox()
{
    const QRectF ink = SymbolCatalog::shared().inkRect(glass(), glyphSide);
    return QRectF(rowPadding - ink.left(),
                  (CommandBarView::fieldHeight - ink.height()) / 2 - ink.top(), glyphSide, glyphSide);
}

// Where the query's text starts: the row's spacing after the glass's ink.
double fieldTextLeft()
{
    return rowPadding + SymbolCatalog::shared().inkRect(glass(), glyphSide).width() + rowSpacing;
}

constexpr double spinnerSide = 16;
// Below the notice, before the divider.
constexpr int noticeBottom = 12;

} // namespace

CommandBarView::CommandBarView(CommandBarModel &model, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_field(new QLineEdit(this))
    , m_notice(new ToneLabel(QString(), ThemeColor::hueText(ThemeColor::Hue::orange), this))
    , m_list(new CommandBarList(clock, this))
    , m_spinner(new Spinner(Spinner::Size::small, this, clock))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_field->setFrame(false);
    // A line edit keeps two points of its own before its text; the text starts at the field's edge.
    m_field->setTextMargins(-2, 0, 0, 0);
    m_field->setFont(Theme::textFont(TextSize::largeTitle, TextWeight::regular, TextFace::standard));
    m_field->setPlaceholderText(QStringLiteral("Search apps, files, widgets, clipboard…"));
    m_field->setAccessibleName(QStringLiteral("Search"));
    // Only the background is the field's own: its text and placeholder follow the bar's palette
    // through every change of appearance, which a style sheet would freeze at the first.
    QPalette transparent = m_field->palette();
    transparent.setBrush(QPalette::Base, Qt::transparent);
    m_field->setPalette(transparent);
    setFocusProxy(m_field);
    m_notice->setFont(Theme::textFont(TextSize::caption, TextWeight::regular, TextFace::standard));
    m_notice->setWordWrap(true);
    m_notice->hide();
    m_list->hide();

    connect(m_field, &QLineEdit::textEdited, &m_model, &CommandBarModel::setQuery);
    connect(m_field, &QLineEdit::returnPressed, this, &CommandBarView::activateSelected);
    connect(m_list, &CommandBarList::clicked, this, [this](int row) {
        m_model.setSelection(row);
        activateSelected();
    });
    connect(&m_model, &CommandBarModel::changed, this, &CommandBarView::modelChanged);
    modelChanged();
}

CommandBarView::~CommandBarView() = default;

QSize CommandBarView::sizeHint() const
{
    const qsizetype rows = m_model.results().size();
    return QSize(barWidth, fieldHeight + noticeHeight()
                     + (rows > 0 ? dividerHeight + CommandBarList::heightFor(rows) : 0));
}

int CommandBarView::noticeHeight() const
{
    if (m_model.notice().isEmpty()) {
        return 0;
    }
    return m_notice->heightForWidth(barWidth - 2 * int(rowPadding)) + noticeBottom;
}

void CommandBarView::setReduceMotion(bool reduceMotion)
{
    m_list->setReduceMotion(reduceMotion);
}

QRectF CommandBarView::spinnerRect() const
{
    return QRectF(barWidth - rowPadding - spinnerSide, (fieldHeight - spinnerSide) / 2, spinnerSide,
                  spinnerSide);
}

void CommandBarView::modelChanged()
{
    if (m_field->text() != m_model.query()) {
        m_field->setText(m_model.query());
    }
    const bool searching = m_model.isSearchingFiles();
    m_spinner->setGeometry(spinnerRect().toRect());
    m_spinner->setBusy(searching);
    const double fieldLeft = fieldTextLeft();
    const double fieldRight = searching ? spinnerRect().left() - rowSpacing : barWidth - rowPadding;
    m_field->setGeometry(QRectF(fieldLeft, 0, fieldRight - fieldLeft, fieldHeight).toRect());

    m_notice->setText(m_model.notice());
    m_notice->setVisible(!m_model.notice().isEmpty());
    const int noticeRoom = noticeHeight();
    m_notice->setGeometry(int(rowPadding), fieldHeight, barWidth - 2 * int(rowPadding),
                          std::max(0, noticeRoom - noticeBottom));

    const QList<CommandItem> &results = m_model.results();
    m_list->setVisible(!results.isEmpty());
    m_list->setGeometry(0, fieldHeight + noticeRoom + dividerHeight, barWidth,
                        CommandBarList::heightFor(results.size()));
    m_list->setRows(results, m_model.selection());

    // The window follows the content, its top edge in place.
    const QSize size = sizeHint();
    if (isWindow()) {
        resize(size);
    } else if (QWidget *top = window(); top && top->size() != size) {
        top->resize(size);
    }
    updateGeometry();
    update();
}

void CommandBarView::activateSelected()
{
    const std::optional<CommandItem> item = m_model.selected();
    if (item && m_model.activate(*item)) {
        Q_EMIT dismiss();
    }
}

void CommandBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme(palette());
    const bool dark = scheme == ColorScheme::dark;
    const QColor muted = ThemeColor::muted().resolve(scheme);

    paintSurface(painter, scheme);

    SymbolCatalog::shared().draw(painter, glassBox(), glass(), muted);
    if (!m_model.results().isEmpty()) {
        // Whole rows of device pixels, not two rows partly covered.
        QRect divider = DevicePixels::onDevice(
            painter, QRectF(0, fieldHeight + noticeHeight(), width(), dividerHeight));
        divider.setHeight(std::max(divider.height(), 1));
        painter.fillRect(DevicePixels::fromDevice(painter, divider),
                         dark ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 24));
    }
}

void CommandBarView::paintSurface(QPainter &painter, ColorScheme scheme)
{
    // Made in the device's pixels for where the bar lands on them, so that it is copied pixel for
    // pixel at every scale, a fractional one too.
    const double ratio = painter.device()->devicePixelRatioF();
    const QRect device = DevicePixels::onDevice(painter, QRectF(rect()));
    // Each corner's curve reaches this far along the edges; between the two ends one row of the
    // pattern stretches. A bar too short for two whole ends has its corners fitted to it, so it
    // is drawn whole at its own height.
    const int cap = int(std::ceil(ContinuousCorners::reach * cornerRadius * ratio));
    const bool whole = device.height() < 2 * cap + 1;
    const QSize pattern(device.width(), whole ? device.height() : 2 * cap + 1);
    if (m_surface.size() != pattern || m_surface.devicePixelRatio() != ratio || m_surfaceScheme != scheme) {
        m_surface = QImage(pattern, QImage::Format_ARGB32_Premultiplied);
        m_surface.setDevicePixelRatio(ratio);
        m_surface.fill(Qt::transparent);
        m_surfaceScheme = scheme;
        QPainter shape(&m_surface);
        shape.setRenderHint(QPainter::Antialiasing);
        const QPainterPath outline = ContinuousCorners::roundedRect(
            QRectF(QPointF(), QSizeF(pattern) / ratio).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius);
        QColor material = ThemeColor::canvas().resolve(scheme);
        material.setAlphaF(0.97f);
        shape.fillPath(outline, material);
        const bool dark = scheme == ColorScheme::dark;
        shape.strokePath(outline, QPen(dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 30), 1));
    }
    StretchedImage::draw(painter, rect(), m_surface, whole ? device.height() / 2 : cap);
}
