/*
 * Draws one open window as a rounded tile with its picture, icon, title, app name and buttons. The
 * row does not act on the window itself: each button emits a request that carries the stored
 * window, and whoever owns the list answers it. Picture and pin state come in later through
 * setPicture() and setPinned(), which return early when nothing changes. The title label breaks
 * and draws its own text and remembers the results by width and font, because a long list is
 * measured and painted often.
 */
#include "ui/windows/WindowRow.h"

#include "model/common/DisplayText.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/icons/NativeIconCache.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/ThemeColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStaticText>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int windowRowInset = 10;
constexpr int windowRowSpacing = 6;
constexpr double windowRowRadius = 10;
constexpr int windowIconSide = 24;

QPushButton *windowButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    button->setCursor(Qt::PointingHandCursor);
    // The style's least width for a text button would push the fourth out of a narrow panel.
    button->setMinimumWidth(40);
    // The width may shrink from the text's own size down to the minimum above, while the height
    // stays fixed.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

} // namespace

WindowPictureButton::WindowPictureButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void WindowPictureButton::setPicture(const QImage &picture)
{
    m_picture = picture;
    // The height depends on the picture's proportions, so the layout has to ask again. The
    // update() below is still needed, as a new picture of the same shape changes no geometry.
    updateGeometry();
    update();
}

int WindowPictureButton::heightForWidth(int width) const
{
    // No picture takes no height, and the check also keeps the division below from a width of
    // zero.
    if (m_picture.isNull() || m_picture.width() <= 0) {
        return 0;
    }
    // A picture of 1920 by 1080 at a width of 240 gives 240 × 1080 / 1920 = 135. A tall picture
    // stops at maximumHeight and then no longer fills the width.
    const double natural = double(width) * m_picture.height() / m_picture.width();
    return int(std::min(natural, double(maximumHeight)));
}

QSize WindowPictureButton::sizeHint() const
{
    return { 240, heightForWidth(240) };
}

void WindowPictureButton::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(isEnabled() ? 1 : Theme::disabledOpacity);
    // Fits the picture whole and centres what is left over: 200 by 100 in a button of 300 by 100
    // keeps its size and starts at x = 50.
    const QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    // The whole picture, its corners as the window has them.
    painter.drawImage(target, m_picture);
    // QAbstractButton paints nothing of its own, so keyboard focus has to be drawn here. The inset
    // of 1 keeps the pen, 2 wide, within the picture's edge.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(target.adjusted(1, 1, -1, -1), 4, 4);
    }
}

WindowTitleLabel::WindowTitleLabel(const QString &title, int lineLimit, QWidget *parent)
    : QLabel(parent)
    , m_lineLimit(lineLimit)
{
    setTextFormat(Qt::PlainText);
    setText(DisplayText::clipped(title));
    setFont(Theme::font(Theme::NamedStyle::headline));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Breaks the title into at most m_lineLimit lines and keeps the result for one width, so repeated
// paints at that width do no layout.
QStringList WindowTitleLabel::lines(int width) const
{
    width = std::max(width, 1);
    if (width == m_laidOutWidth) {
        return m_lines;
    }
    QString flat = text();
    // Line breaks within a title become spaces; otherwise they could use up the few lines there
    // are.
    flat.replace(u'\n', u' ').replace(u'\r', u' ');
    QTextLayout layout(flat, font());
    QTextOption option;
    // Prefers to break between words but splits a long word, such as a path, that would not fit on
    // a line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList kept;
    for (int index = 0; index < m_lineLimit; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // True on the last permitted line when text remains after it.
        const bool last = index == m_lineLimit - 1 && line.textStart() + line.textLength() < flat.size();
        // The last line is elided from everything that remains, not from the part that fitted, or
        // no ellipsis would appear. With two lines, "alpha beta gamma delta" broken after "alpha"
        // elides "beta gamma delta" to something like "beta ga…".
        kept.append(last ? QFontMetricsF(font()).elidedText(flat.mid(line.textStart()), Qt::ElideRight, width)
                         : flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    m_laidOutWidth = width;
    m_lines = kept;
    // paintEvent() compares only the number of lines, so shaped text from another width with the
    // same count would otherwise be drawn again.
    m_drawn.clear();
    return kept;
}

double WindowTitleLabel::advance() const
{
    // A negative value means not measured yet; changeEvent() sets it back when the font changes.
    if (m_advance < 0) {
        m_advance = QFontMetricsF(font()).horizontalAdvance(text());
    }
    return m_advance;
}

int WindowTitleLabel::heightForWidth(int width) const
{
    // A title wider than the line takes a second one, and never more: counted without laying the
    // text out, so that measuring a long list stays cheap.
    const QMargins margins = contentsMargins();
    const int lineCount = advance() <= width - margins.left() - margins.right() ? 1 : m_lineLimit;
    // Rounded up so that a fractional spacing does not cut the last line: two lines of 17.6 make
    // 35.2 and take 36.
    return int(std::ceil(lineCount * QFontMetricsF(font()).lineSpacing())) + margins.top() + margins.bottom();
}

QSize WindowTitleLabel::sizeHint() const
{
    // As wide as the title on one line, within what a panel row has; the layout gives the width.
    const QMargins margins = contentsMargins();
    // The extra pixel leaves room for rounding, so a short title still fits on one line. An
    // advance of 150.2 gives 152; one of 500 is held at 240 and gets the height of a wrapped
    // title.
    const int width = std::min(int(std::ceil(advance())) + 1, 240) + margins.left() + margins.right();
    return { width, heightForWidth(width) };
}

QSize WindowTitleLabel::minimumSizeHint() const
{
    // The label may shrink to about four characters and elide its text, so a long title does not
    // force the panel wider. The huge width asks for the height of a single line.
    return { fontMetrics().averageCharWidth() * 4, heightForWidth(QWIDGETSIZE_MAX) };
}

void WindowTitleLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QStringList shown = lines(area.width());
    // lines() has just emptied m_drawn if the width or the font changed, so differing counts mean
    // the text must be shaped anew.
    if (m_drawn.size() != shown.size()) {
        // Shaped once for the lines of this width, not at every paint.
        m_drawn.clear();
        for (const QString &line : shown) {
            QStaticText text(line);
            text.setTextFormat(Qt::PlainText);
            text.setPerformanceHint(QStaticText::AggressiveCaching);
            text.prepare(painter.transform(), font());
            m_drawn.append(text);
        }
    }
    const QFontMetricsF metrics(font());
    // drawStaticText() places text by its top edge, so half of the spacing between lines goes
    // above the first: a spacing of 18 and a height of 16 start it 1 lower.
    double top = area.top() + (metrics.lineSpacing() - metrics.height()) / 2;
    for (const QStaticText &line : std::as_const(m_drawn)) {
        painter.drawStaticText(QPointF(area.left(), top), line);
        top += metrics.lineSpacing();
    }
}

void WindowTitleLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // No width matches -1, as lines() raises widths to at least 1, so the next call lays the
        // text out in the new font.
        m_laidOutWidth = -1;
        m_advance = -1;
        updateGeometry();
    }
}

WindowRow::WindowRow(const AccessibleWindow &window, bool pinnable, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(windowRowInset, windowRowInset, windowRowInset, windowRowInset);
    layout->setSpacing(windowRowSpacing);

    m_picture = new WindowPictureButton(this);
    m_picture->setAccessibleName(u"Switch to "_s + window.title);
    m_picture->setToolTip(SectionKit::plainToolTip(u"Switch to "_s + window.title));
    // Hidden until setPicture() brings an image, so a row without one keeps no empty space at its
    // top.
    m_picture->hide();
    layout->addWidget(m_picture);

    auto *identity = new QHBoxLayout;
    identity->setSpacing(Theme::defaultSpacing);
    auto *icon = new QLabel(this);
    icon->setFixedSize(windowIconSide, windowIconSide);
    // The screen's ratio is passed along for a sharp icon: at a ratio of 2 the side of 24 asks for
    // 48 pixels.
    icon->setPixmap(NativeIconCache::shared().icon(window.app).pixmap(QSize(windowIconSide, windowIconSide), devicePixelRatioF()));
    icon->setAccessibleName(window.app.name.isEmpty() ? u"App"_s : window.app.name);
    // Centred on the title and the app's name beside it.
    identity->addWidget(icon, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(Theme::defaultSpacing);
    m_title = new WindowTitleLabel(window.title, WindowTitleLabel::titleLines, this);
    names->addWidget(m_title);
    // An app with no desktop entry is named by the class its program gives its windows, of any length.
    m_app = new WindowTitleLabel(window.app.name.isEmpty() ? u"App"_s : window.app.name, 1, this);
    // Replaces the headline font set by the label's constructor; changeEvent() then drops whatever
    // was measured with it.
    m_app->setFont(Theme::font(Theme::NamedStyle::caption));
    m_app->setForegroundRole(QPalette::PlaceholderText);
    names->addWidget(m_app);
    identity->addLayout(names, 1);
    layout->addLayout(identity);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::defaultSpacing);
    m_switch = windowButton(tr("Switch"), this);
    // The wording is chosen once, from the state the window had when the row was made. Either word
    // emits the same minimizeRequested.
    m_minimize = windowButton(window.minimized ? tr("Restore") : tr("Minimize"), this);
    m_close = windowButton(tr("Close"), this);
    buttons->addWidget(m_switch);
    buttons->addWidget(m_minimize);
    buttons->addWidget(m_close);
    if (pinnable) {
        // Created without text so that the setPinned(false) below sees a difference and fills in
        // text, tip and cursor.
        m_pin = windowButton(QString(), this);
        setPinned(false);
        buttons->addWidget(m_pin);
        connect(m_pin, &QPushButton::clicked, this, [this] { Q_EMIT pinRequested(m_window); });
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_picture, &QAbstractButton::clicked, this, [this] { Q_EMIT raiseRequested(m_window); });
    connect(m_switch, &QPushButton::clicked, this, [this] { Q_EMIT raiseRequested(m_window); });
    connect(m_minimize, &QPushButton::clicked, this, [this] { Q_EMIT minimizeRequested(m_window); });
    connect(m_close, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(m_window); });
}

void WindowRow::setPinned(bool pinned)
{
    // Set again as it is, the button would still be told of a new tip and cursor: a long list is
    // set again at every change the panel hears of.
    const QString text = pinned ? tr("Pinned") : tr("Pin");
    // The button's text serves as the record of the pin state. A row that is not pinnable has no
    // button and ignores the call.
    if (!m_pin || m_pin->text() == text) {
        return;
    }
    m_pin->setText(text);
    m_pin->setToolTip(pinned ? tr("This window is on the dock")
                             : tr("Keep this window on the dock as a widget"));
    // Once pinned, the button is disabled and a click can send no second pinRequested.
    m_pin->setEnabled(!pinned);
    m_pin->setCursor(pinned ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

bool WindowRow::setPicture(const QImage &picture)
{
    const QImage &shown = m_picture->picture();
    // cacheKey() compares identity and not pixels, which is cheap: the same image is skipped,
    // while a fresh capture that looks alike counts as new. The result tells the caller whether
    // the row changed.
    if (picture.isNull() ? shown.isNull() : picture.cacheKey() == shown.cacheKey()) {
        return false;
    }
    m_picture->setPicture(picture);
    m_picture->setVisible(!picture.isNull());
    return true;
}

void WindowRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Resolved at each paint, so a change between light and dark shows at the next one. The child
    // widgets are painted on top of this tile.
    painter.setBrush(ThemeColor::tile().resolve(SectionKit::scheme(*this)));
    painter.drawPath(ContinuousCorners::roundedRect(QRectF(rect()), windowRowRadius));
}
