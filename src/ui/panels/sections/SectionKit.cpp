/*
 * Provides the labels, buttons, scroll area, bars and helper functions that panel sections are
 * built from. Colours follow the window: SectionKit::scheme judges light or dark from the
 * palette's Window colour, and the widgets that paint themselves ask for it at every paint.
 * ToneLabel and SpacedText instead write the colour into their own palette and do so again on a
 * palette change, so both compare before they set. Widgets whose height depends on their width,
 * such as SpacedText inside a BoundedScroll, report a new size hint when their width changes. A
 * section with gated content calls gatedList once, then showAccess to choose a face and
 * rowsReplaced after it fills the rows.
 */
#include "ui/panels/sections/SectionKit.h"

#include "model/common/DisplayText.h"
#include "model/common/UserLocale.h"
#include "model/time/DateFormatterCache.h"
#include "ui/theme/SymbolCatalog.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr double buttonRadius = 6;
constexpr int buttonPaddingX = 12;
constexpr int buttonPaddingY = 5;
constexpr int largeButtonPaddingX = 16;
constexpr int largeButtonPaddingY = 8;

} // namespace

ToneLabel::ToneLabel(const QString &text, const ThemeColor &color, QWidget *parent)
    : QLabel(parent)
    , m_color(color)
{
    // The format is set before the text, so a string that looks like markup is never taken for
    // rich text.
    setTextFormat(Qt::PlainText);
    setText(text);
    applyTone();
}

void ToneLabel::setTone(const ThemeColor &color)
{
    m_color = color;
    applyTone();
}

// A palette change arrives when the window turns light or dark, and also when applyTone sets the
// palette itself; that second round ends at the comparison there.
void ToneLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyTone();
    }
}

// Only WindowText is replaced. The scheme is judged by the Window colour, so the tint cannot alter
// the scheme it was resolved for, and a second call finds the colour already in place.
void ToneLabel::applyTone()
{
    const QColor color = m_color.resolve(SectionKit::scheme(*this));
    // Setting the palette sends another change; only a new colour is set.
    if (palette().color(QPalette::WindowText) == color) {
        return;
    }
    QPalette tinted = palette();
    tinted.setColor(QPalette::WindowText, color);
    setPalette(tinted);
}

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(DisplayText::clipped(text));
    // A palette role and not a fixed colour: the label follows a change of scheme by itself and
    // needs none of ToneLabel's palette handling.
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setFont(
        Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    // Takes clipping, plain format and muted colour from mutedLabel, then replaces its body font.
    QLabel *label = mutedLabel(text, parent);
    label->setFont(Theme::font(Theme::NamedStyle::caption));
    label->setWordWrap(true);
    return label;
}

QLabel *textLabel(const QString &text, Theme::TextSize size, Theme::TextWeight weight, Theme::TextFace face,
                  QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(DisplayText::clipped(text));
    label->setFont(Theme::textFont(size, weight, face));
    return label;
}

QLabel *textLabel(const QString &text, Theme::NamedStyle style, QWidget *parent)
{
    return textLabel(text, style, Theme::weight(style), parent);
}

QLabel *textLabel(const QString &text, Theme::NamedStyle style, Theme::TextWeight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(DisplayText::clipped(text));
    label->setFont(Theme::font(style, weight));
    return label;
}

SpacedText::SpacedText(const QFont &font, double lineSpacing, bool selectable, QWidget *parent)
    : QTextEdit(parent)
    , m_lineSpacing(lineSpacing)
{
    // The editor is stripped down to a label: no frame, no scroll bars, no background, no document
    // margin. With the margin at 0 the document's height is that of its lines alone, which
    // heightForWidth relies on.
    setFont(font);
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    setContextMenuPolicy(selectable ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag in the policy a layout would not ask heightForWidth, and wrapped text
    // would get the height of its size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    applyPalette();
}

// Hides the base's setText, which is not virtual, so the text has to be set through this type:
// only here do m_text, the line spacing and the accessible name stay in step with the document.
// The comparison uses the clipped text, so two long strings that clip alike cause no new layout.
void SpacedText::setText(const QString &text)
{
    const QString shown = DisplayText::clipped(text);
    if (shown == m_text) {
        return;
    }
    m_text = shown;
    setPlainText(shown);
    // setPlainText builds new blocks, so the spacing is merged in afterwards and over the whole
    // document; set before it, the spacing would not cover them.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    spaced.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(spaced);
    setAccessibleName(shown);
    updateGeometry();
}

// Measures a copy, because setting a text width on the shown document would lay out the visible
// text anew in the middle of a size query. With a spacing of 5, a document 63 high yields 58.
// Empty text has nothing taken off, and a width of 0 or less is measured as 1.
int SpacedText::heightForWidth(int width) const
{
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setTextWidth(std::max(1, width));
    // The room after the last line belongs between lines only.
    const double lines = measured->size().height() - (m_text.isEmpty() ? 0 : m_lineSpacing);
    return int(std::ceil(std::max(0.0, lines)));
}

QSize SpacedText::sizeHint() const
{
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    // Rounded up: a width cut down by a fraction could push the last word onto another line.
    const int width = int(std::ceil(measured->idealWidth()));
    return QSize(width, heightForWidth(width));
}

QSize SpacedText::minimumSizeHint() const
{
    // Width 0 lets a column become narrower than the text. The height is the one needed at the
    // present width, so a layout does not cut lines off.
    return QSize(0, heightForWidth(std::max(1, width())));
}

void SpacedText::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyPalette();
    }
}

void SpacedText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // Another width wraps the text anew, and the layout asks again how tall it is.
    updateGeometry();
}

void SpacedText::wheelEvent(QWheelEvent *event)
{
    // An ignored event goes on to the parent widget; the base's handler is left out on purpose of
    // that.
    event->ignore();
}

void SpacedText::applyPalette()
{
    // Drawn like a label: the window's text colour on nothing of its own.
    const QColor ink = palette().color(QPalette::WindowText);
    // setPalette sends another PaletteChange, which leads back here through changeEvent. This
    // comparison ends the loop.
    if (palette().color(QPalette::Text) == ink && palette().color(QPalette::Base) == Qt::transparent) {
        return;
    }
    QPalette label = palette();
    label.setColor(QPalette::Text, ink);
    label.setColor(QPalette::Base, Qt::transparent);
    setPalette(label);
}

ProminentButton::ProminentButton(const QString &text, QWidget *parent)
    : ProminentButton(text, Size::regular, parent)
{
}

ProminentButton::ProminentButton(const QString &text, Size size, QWidget *parent)
    : QPushButton(text, parent)
    , m_size(size)
{
    setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::semibold, Theme::TextFace::standard));
    setCursor(Qt::PointingHandCursor);
}

// The button draws itself, so its size comes from its own font and padding and not from the style.
// A title 80 wide gives 104 at the regular size and 80 + 2 * 16 = 112 at the large one.
QSize ProminentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const bool large = m_size == Size::large;
    const int paddingX = large ? largeButtonPaddingX : buttonPaddingX;
    const int paddingY = large ? largeButtonPaddingY : buttonPaddingY;
    return { metrics.horizontalAdvance(text()) + 2 * paddingX, metrics.height() + 2 * paddingY };
}

// Paints everything without the base class. Disabled is tested before pressed, so a disabled
// button never shows the darker fill; darker(120) divides the brightness by 1.2.
void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    QColor fill = ThemeColor::electric().resolve(scheme);
    QColor ink = Qt::white;
    // Disabled: a faint tint with the label in the accent as text, so it still reads.
    if (!isEnabled()) {
        fill.setAlphaF(0.14);
        ink = ThemeColor::electricText().resolve(scheme);
    } else if (isDown()) {
        fill = fill.darker(120);
    }
    QPainterPath shape;
    // A fill has no line to centre on the pixels: it covers the frame to its edges, so the
    // button stands where the layout puts it.
    shape.addRoundedRect(QRectF(rect()), buttonRadius, buttonRadius);
    painter.fillPath(shape, fill);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

SymbolButton::SymbolButton(const QString &symbol, const ThemeColor &color, double side, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_color(color)
    , m_side(side)
{
    setCursor(Qt::PointingHandCursor);
    // Reached with the Tab key but not by a click, so clicking the symbol leaves the focus in the
    // field being edited.
    setFocusPolicy(Qt::TabFocus);
}

void SymbolButton::setSymbol(const QString &symbol, const ThemeColor &color)
{
    if (symbol == m_symbol && color == m_color) {
        return;
    }
    m_symbol = symbol;
    m_color = color;
    // A repaint is enough: the size hint depends on m_side alone, whatever the symbol is.
    update();
}

QSize SymbolButton::sizeHint() const
{
    // Two points of room on either side of the symbol: a side of 13.5 becomes 14 + 4 = 18.
    const int side = int(std::ceil(m_side)) + 4;
    return { side, side };
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Theme::controlInk(*this, m_color.resolve(SectionKit::scheme(*this)));
    if (isDown()) {
        // Scales the alpha the colour already has, so a faint colour dims in proportion: 0.5
        // becomes 0.3.
        color.setAlphaF(color.alphaF() * 0.6);
    }
    QRectF box(0, 0, m_side, m_side);
    box.moveCenter(QRectF(rect()).center());
    SymbolCatalog::shared().draw(painter, box, m_symbol, color);
}

SymbolPushButton::SymbolPushButton(const QString &symbol, QWidget *parent)
    : QPushButton(parent)
    , m_symbol(symbol)
{
    // The button has no text to take a width from, so a least width is set here.
    setMinimumWidth(32);
}

void SymbolPushButton::setSymbol(const QString &symbol)
{
    if (symbol != m_symbol) {
        m_symbol = symbol;
        update();
    }
}

// The base draws the button's frame first, with no text of its own, and the symbol goes on top.
// The other order would cover the symbol.
void SymbolPushButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(rect()).center());
    QColor color = palette().color(QPalette::ButtonText);
    if (!isEnabled()) {
        color = palette().color(QPalette::Disabled, QPalette::WindowText);
    }
    SymbolCatalog::shared().draw(painter, box, m_symbol, color);
}

BoundedScroll::BoundedScroll(QWidget *content, int limit, QWidget *parent)
    : QScrollArea(parent)
    , m_limit(limit)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
    // The scroll area takes ownership of the content here and deletes it with itself.
    setWidget(content);
    content->setBackgroundRole(QPalette::Window);
    // Maximum makes the size hint the upper bound, so a short list is not stretched. As
    // minimumSizeHint returns the same size, the height is held at the hint from both sides.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// With a limit of 300, content 120 high gives 120 and content 420 high gives 300 and scrolls. An
// empty QSize has height -1, which is raised to 0.
QSize BoundedScroll::sizeHint() const
{
    const QWidget *content = widget();
    QSize hint = content ? content->sizeHint() : QSize();
    // Wrapped text is as tall as the width it has makes it: measured at the width shown.
    if (content && content->hasHeightForWidth() && viewport()->width() > 0) {
        hint.setHeight(content->heightForWidth(viewport()->width()));
    }
    return { hint.width(), std::min(std::max(hint.height(), 0), m_limit) };
}

void BoundedScroll::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The hint depends on the width only. Asking again after a change of height would be
    // pointless, since that change is often the result of the last request.
    if (event->oldSize().width() != event->size().width() && widget() && widget()->hasHeightForWidth()) {
        updateGeometry();
    }
}

QSize BoundedScroll::minimumSizeHint() const
{
    return sizeHint();
}

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
}

QSize Divider::sizeHint() const
{
    return { 100, 1 };
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A thinned text colour is dark on a light window and light on a dark one, so one alpha serves
    // both schemes.
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.15);
    painter.fillRect(rect(), line);
}

ProgressBar::ProgressBar(const ThemeColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setValue(double value)
{
    // Finiteness is tested first because clamp lets not-a-number through. Infinity also gives 0,
    // an empty bar and not a full one.
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (clamped != m_value) {
        m_value = clamped;
        update();
    }
}

QSize ProgressBar::sizeHint() const
{
    return { 200, 6 };
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One point is left free above and below: a bar 6 high has a track of 4 with a radius of 2.
    const QRectF track = QRectF(rect()).adjusted(0, 1, 0, -1);
    const double radius = track.height() / 2;
    QColor background = palette().color(QPalette::WindowText);
    background.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(track, radius, radius);
    if (m_value > 0) {
        QRectF filled = track;
        // Never narrower than the track is high, so the rounded ends keep their shape: at 0.01 of
        // 200 the width would be 2 and is raised to 4. At exactly 0 nothing is filled.
        filled.setWidth(std::max(track.height(), track.width() * m_value));
        painter.setBrush(m_color.resolve(SectionKit::scheme(*this)));
        painter.drawRoundedRect(filled, radius, radius);
    }
}

namespace SectionKit {

// gatedList hides neither face, so a section has to call this once after building. The `empty`
// line is left alone; showing it is up to the section.
void GatedList::showAccess(bool access) const
{
    gate->setVisible(!access);
    listed->setVisible(access);
}

void GatedList::rowsReplaced() const
{
    // The holder is resized before the scroll announces its new hint, so the layout works with the
    // new rows.
    rowsHolder->adjustSize();
    scroll->updateGeometry();
}

GatedList gatedList(QWidget &section, QVBoxLayout &layout, const QString &enableText,
                    const QString &emptyText, int listLimit)
{
    // The struct holds plain pointers and can be copied freely; the widgets belong to their Qt
    // parents, in the end to `section`.
    GatedList parts;
    parts.gate = new QWidget(&section);
    auto *gate = new QVBoxLayout(parts.gate);
    gate->setContentsMargins(0, 0, 0, 0);
    gate->setSpacing(12);
    parts.message = mutedLabel(QString(), parts.gate);
    parts.message->setWordWrap(true);
    gate->addWidget(parts.message);
    parts.enable = new ProminentButton(enableText, parts.gate);
    gate->addWidget(parts.enable, 0, Qt::AlignLeft);
    layout.addWidget(parts.gate);

    parts.listed = new QWidget(&section);
    parts.list = new QVBoxLayout(parts.listed);
    parts.list->setContentsMargins(0, 0, 0, 0);
    parts.list->setSpacing(12);
    parts.empty = mutedLabel(emptyText, parts.listed);
    parts.list->addWidget(parts.empty);
    // Made without a parent because BoundedScroll takes it over a few lines below.
    parts.rowsHolder = new QWidget;
    parts.rows = new QVBoxLayout(parts.rowsHolder);
    parts.rows->setContentsMargins(0, 0, 0, 0);
    parts.rows->setSpacing(12);
    parts.scroll = new BoundedScroll(parts.rowsHolder, listLimit, parts.listed);
    parts.list->addWidget(parts.scroll);
    layout.addWidget(parts.listed);
    return parts;
}

bool isDark(const QWidget &widget)
{
    return widget.palette().color(QPalette::Window).lightnessF() < 0.5;
}

ColorScheme scheme(const QWidget &widget)
{
    return isDark(widget) ? ColorScheme::dark : ColorScheme::light;
}

// takeAt hands over the item, which is deleted at once, while its widget is hidden now and deleted
// later, so it is not drawn among the new rows meanwhile. For an item that is a nested layout, the
// widgets in it would stay: each row has to be a single widget.
void clearRows(QLayout &rows)
{
    while (QLayoutItem *item = rows.takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
}

// Clipped before it is escaped: the other way round the cut could fall inside an entity such as
// "&lt;".
QString plainToolTip(const QString &text)
{
    // Marked up only so that the text itself is never read as markup.
    return QStringLiteral("<span>") + DisplayText::clipped(text).toHtmlEscaped() + QStringLiteral("</span>");
}

void copy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto *data = new QMimeData;
    data->setText(text);
    // The clipboard owns the data from here on; it must not be deleted or reused.
    clipboard->setMimeData(data);
}

QLocale displayLocale()
{
    const QLocale locale = UserLocale::of(UserLocale::Category::time);
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

QString abbreviatedDateTime(const QDateTime &instant)
{
    DateFormatterCache &cache = DateFormatterCache::shared();
    return cache.formatter(cache.abbreviatedDateTimePattern())->format(instant);
}

QString abbreviatedDate(const QDate &day)
{
    DateFormatterCache &cache = DateFormatterCache::shared();
    // startOfDay gives the first moment that exists on that day, also where a clock change skips
    // midnight.
    return cache.formatter(cache.abbreviatedDatePattern())->format(day.startOfDay());
}

QString whole(double value)
{
    return QString::number(truncated(value));
}

// Not-a-number is caught first, as clamp would pass it on and its conversion to an integer is
// undefined. Infinity and other values out of range end at plus or minus the limit; 2.9 gives 2
// and -2.9 gives -2.
qint64 truncated(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is the first double past the range; the largest double below it converts exactly.
    constexpr double limit = 9223372036854774784.0;
    return qint64(std::trunc(std::clamp(value, -limit, limit)));
}

} // namespace SectionKit
