#include "ui/panels/sections/ClipboardRow.h"

#include "model/common/BoundedFile.h"
#include "model/common/DisplayText.h"
#include "model/common/UnicodeText.h"
#include "model/time/RelativeTime.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/ServicesLog.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/icons/NativeIconCache.h"
#include "services/icons/PictureDecoder.h"
#include "ui/panels/sections/ClipboardList.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int titleLines = 2;
const QString ellipsis = u"\u2026"_s;
// The first length of a text's end or start laid out to see how much of it a line holds; four
// times more each time that is not enough.
constexpr qsizetype firstProbe = 64;

QFont titleFont()
{
    return Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard);
}

QFont timeFont()
{
    return Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard);
}

QTextOption wrapping()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays the text out in lines of the width, stopping after `limit` lines; the line count, up to
// one past the limit.
int layOut(QTextLayout &layout, double width, int limit)
{
    layout.setTextOption(wrapping());
    layout.beginLayout();
    int lines = 0;
    double y = 0;
    while (lines <= limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        line.setPosition({ 0, y });
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return lines;
}

int lineCount(const QString &text, const QFont &font, double width)
{
    QTextLayout layout(text, font);
    return layOut(layout, width, titleLines);
}

// How much of the text's start `limit` lines of the width hold: all of it when it takes no more
// lines. A growing start of it is laid out at a time, so a long text costs what its first lines
// show.
qsizetype heldInLines(const QString &text, const QFont &font, double width, int limit)
{
    for (qsizetype probe = firstProbe * limit;; probe *= 4) {
        qsizetype end = std::min(text.size(), probe);
        if (end < text.size() && text.at(end - 1).isHighSurrogate()) {
            --end;
        }
        QTextLayout layout(text.left(end), font);
        if (layOut(layout, width, limit) > limit) {
            const QTextLine last = layout.lineAt(limit - 1);
            return last.textStart() + last.textLength();
        }
        if (end == text.size()) {
            return text.size();
        }
    }
}

// How much of the text's end takes no more than `advance` points along a line: a line of the
// width holds no more, its breaks aside. A growing end of it is measured at a time.
qsizetype endWithin(const QString &text, const QFont &font, double advance)
{
    const QFontMetricsF metrics(font);
    const auto startOf = [&](qsizetype length) {
        qsizetype start = std::max<qsizetype>(0, text.size() - length);
        if (start > 0 && text.at(start).isLowSurrogate()) {
            --start;
        }
        return start;
    };
    qsizetype probe = 2 * firstProbe;
    while (startOf(probe) > 0 && metrics.horizontalAdvance(text.mid(startOf(probe))) <= advance) {
        probe *= 4;
    }
    if (startOf(probe) == 0 && metrics.horizontalAdvance(text) <= advance) {
        return text.size();
    }
    // Within the probe: the longest end within the advance.
    qsizetype fits = 0;
    qsizetype over = text.size() - startOf(probe);
    while (over - fits > 1) {
        const qsizetype middle = (fits + over) / 2;
        if (metrics.horizontalAdvance(text.mid(startOf(middle))) <= advance) {
            fits = middle;
        } else {
            over = middle;
        }
    }
    return fits;
}

// The title of an entry, from no more of its value than `length` characters.
QString titleStart(const ClipboardEntry &entry, qsizetype length)
{
    if (entry.kind == ClipboardEntry::Kind::text || entry.kind == ClipboardEntry::Kind::link
        || entry.kind == ClipboardEntry::Kind::color) {
        ClipboardEntry start = entry;
        start.value = entry.value.left(length);
        return ClipboardRow::title(start);
    }
    return ClipboardRow::title(entry);
}

double starSide()
{
    return SymbolCatalog::side(Theme::pointSize(Theme::TextSize::caption));
}

double textHeight(int lines)
{
    return std::max(1, lines) * QFontMetricsF(titleFont()).lineSpacing()
        + QFontMetricsF(timeFont()).lineSpacing();
}

} // namespace

ClipboardRow::ClipboardRow(ClipboardList &list)
    : QStyledItemDelegate(&list)
    , m_list(list)
{
}

ClipboardRow::~ClipboardRow() = default;

QString ClipboardRow::title(const ClipboardEntry &entry)
{
    switch (entry.kind) {
    case ClipboardEntry::Kind::image:
        return u"Image"_s;
    case ClipboardEntry::Kind::file: {
        const QString name = QFileInfo(QDir::cleanPath(entry.value)).fileName();
        return name.isEmpty() ? entry.value : name;
    }
    case ClipboardEntry::Kind::text:
    case ClipboardEntry::Kind::link:
    case ClipboardEntry::Kind::color:
        break;
    }
    QString joined = entry.value;
    joined.replace(u"\r\n"_s, u" "_s);
    for (QChar &c : joined) {
        if (UnicodeText::isLineBreak(c)) {
            c = u' ';
        }
    }
    return joined;
}

QString ClipboardRow::shortened(const QString &text, const QFont &font, double width)
{
    // Two lines never hold more than a display length from each end.
    const qsizetype keep = DisplayText::maximumLength;
    // How much of the start two lines hold: no later character ever shows.
    const qsizetype head = heldInLines(text.left(keep), font, width, titleLines);
    if (head >= std::min(text.size(), keep) && text.size() <= 2 * keep
        && heldInLines(text, font, width, titleLines) >= text.size()) {
        return text;
    }
    // Nor does an earlier character of the end than two lines' width of it.
    const qsizetype tail = std::min(keep, endWithin(text, font, titleLines * width));
    // Character boundaries near both ends: the ends of the first characters and the starts of
    // the last ones, nearest the edge first.
    QList<qsizetype> headEnds;
    const QString start = text.left(head);
    QTextBoundaryFinder forward(QTextBoundaryFinder::Grapheme, start);
    for (qsizetype at = forward.toNextBoundary(); at > 0 && at <= start.size();
         at = forward.toNextBoundary()) {
        if (at < text.size()) {
            headEnds.append(at);
        }
    }
    QList<qsizetype> tailStarts;
    const qsizetype tailOffset = text.size() - tail;
    const QString end = text.mid(tailOffset);
    QTextBoundaryFinder backward(QTextBoundaryFinder::Grapheme, end);
    backward.toEnd();
    for (qsizetype at = backward.toPreviousBoundary(); at > 0; at = backward.toPreviousBoundary()) {
        tailStarts.append(tailOffset + at);
    }
    const auto candidate = [&](qsizetype count) -> QString {
        if (count == 0) {
            return ellipsis;
        }
        return text.left(headEnds.at(count - 1)) + ellipsis + text.mid(tailStarts.at(count - 1));
    };
    // The most characters kept from each end that still fit, without the ends meeting.
    qsizetype low = 0;
    qsizetype high = std::min(headEnds.size(), tailStarts.size());
    while (high > 0 && headEnds.at(high - 1) > tailStarts.at(high - 1)) {
        --high;
    }
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (lineCount(candidate(middle), font, width) <= titleLines) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return candidate(low);
}

std::unique_ptr<QMimeData> ClipboardRow::dragContents(const ClipboardEntry &entry,
                                                      const ClipboardStore &store)
{
    auto contents = std::make_unique<QMimeData>();
    switch (entry.kind) {
    case ClipboardEntry::Kind::file:
        if (QFileInfo::exists(entry.value)) {
            contents->setUrls({ QUrl::fromLocalFile(entry.value) });
        }
        break;
    case ClipboardEntry::Kind::image: {
        const std::optional<QString> path = store.imageURL(entry);
        const BoundedFile::Result png
            = path ? BoundedFile::read(*path, ClipboardStore::maximumImageBytes) : BoundedFile::Result();
        if (path && png) {
            contents->setData(u"image/png"_s, png.bytes);
        }
        break;
    }
    case ClipboardEntry::Kind::text:
    case ClipboardEntry::Kind::link:
    case ClipboardEntry::Kind::color:
        contents->setText(entry.value);
        break;
    }
    return contents;
}

QImage ClipboardRow::thumbnailOf(const QString &path, int side)
{
    const BoundedFile::Result file = BoundedFile::read(path, ClipboardStore::maximumImageBytes);
    if (!file) {
        return {};
    }
    try {
        return PictureDecoder::covering(file.bytes, side);
    } catch (const std::exception &failure) {
        qCDebug(lcClipboard) << "A clipboard picture could not be shown:" << failure.what();
        return {};
    }
}

double ClipboardRow::textWidth(const ClipboardEntry &entry, int width)
{
    double taken = 2 * padding + previewSide + spacing;
    if (entry.favourite) {
        taken += spacing + starSide();
    }
    return std::max(1.0, width - taken);
}

int ClipboardRow::lines(const ClipboardEntry &entry, double width) const
{
    QHash<int, int> &known = m_lines[entry.id];
    const int key = int(std::lround(width * 8));
    if (const auto found = known.constFind(key); found != known.cend()) {
        return *found;
    }
    // One line when the whole title fits in one; a title is never taller than two.
    const QFont font = titleFont();
    for (qsizetype length = firstProbe;; length *= 4) {
        const QString start = titleStart(entry, length);
        const qsizetype held = heldInLines(start, font, width, 1);
        if (held < start.size() || length >= entry.value.size()) {
            const int lines = held < start.size() ? titleLines : 1;
            known.insert(key, lines);
            return lines;
        }
    }
}

const ClipboardRow::Title &ClipboardRow::laidOut(const ClipboardEntry &entry, double width) const
{
    Title &title = m_titles[entry.id];
    if (!title.layout || title.width != width) {
        title.width = width;
        const QFont font = titleFont();
        // Two lines hold far less than a display length: clipping only drops direction controls,
        // which would make the copy read in another order than it is stored.
        title.layout = std::make_shared<QTextLayout>(
            DisplayText::clipped(shortened(this->title(entry), font, width)), font);
        title.lines = std::min(titleLines, layOut(*title.layout, width, titleLines));
    }
    return title;
}

QSize ClipboardRow::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const ClipboardEntry &entry = m_list.entry(index.row());
    // Measured as though the scroll bar showed, whether it does or not: a height that changed
    // with it would show the bar, wrap a title, hide the bar, unwrap it, and so on. Where the bar
    // does not show, a title that fits one line only then is drawn centred in a card of two.
    const int rowWidth = m_list.width() - 2 * m_list.frameWidth()
        - m_list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_list);
    const double width = textWidth(entry, rowWidth);
    const int height = int(std::ceil(2 * padding + std::max(previewSide, textHeight(lines(entry, width)))));
    return { 0, height + m_list.gap() };
}

void ClipboardRow::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const int row = index.row();
    const ClipboardEntry &entry = m_list.entry(row);
    const ColorScheme scheme = SectionKit::scheme(m_list);
    const QRectF card = QRectF(option.rect.adjusted(0, 0, 0, -m_list.gap()));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath background = ContinuousCorners::roundedRect(card, cornerRadius);
    QColor fill = ThemeColor::tile().resolve(scheme);
    if (m_list.isPressed(row, ClipboardList::card)) {
        fill.setAlphaF(std::min(1.0, double(fill.alphaF()) * 2));
    }
    painter->fillPath(background, fill);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(ThemeColor::electric().resolve(scheme), 1.5));
        painter->drawPath(background);
    }

    const QRectF content = card.adjusted(padding, padding, -padding, -padding);
    paintPreview(*painter,
                 QRectF(content.left(), content.center().y() - previewSide / 2, previewSide, previewSide),
                 entry);

    const double lineWidth = textWidth(entry, int(card.width()));
    const Title &title = laidOut(entry, lineWidth);
    const QFontMetricsF timeMetrics(timeFont());
    const double titleHeight = title.lines * QFontMetricsF(titleFont()).lineSpacing();
    const double textLeft = content.left() + previewSide + spacing;
    const double textTop = content.center().y() - (titleHeight + timeMetrics.lineSpacing()) / 2;
    painter->setPen(option.palette.color(QPalette::WindowText));
    for (int line = 0; line < title.lines; ++line) {
        title.layout->lineAt(line).draw(painter, { textLeft, textTop });
    }
    painter->setFont(timeFont());
    painter->setPen(ThemeColor::muted().resolve(scheme));
    const QString time = RelativeTime::describe(entry.added, m_list.now(), SectionKit::displayLocale());
    painter->drawText(QRectF(textLeft, textTop + titleHeight, lineWidth, timeMetrics.lineSpacing()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      timeMetrics.elidedText(time, Qt::ElideRight, lineWidth));

    if (entry.favourite) {
        const double side = starSide();
        SymbolCatalog::shared().draw(
            *painter, QRectF(content.right() - side, content.center().y() - side / 2, side, side),
            u"star.fill"_s, ThemeColor::electric().resolve(scheme));
    }
    painter->restore();
}

void ClipboardRow::paintPreview(QPainter &painter, const QRectF &frame, const ClipboardEntry &entry) const
{
    const ColorScheme scheme = SectionKit::scheme(m_list);
    const auto symbol = [&](const QString &name, const ThemeColor &color) {
        const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::title));
        const QRectF box(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
        SymbolCatalog::shared().draw(painter, box, name, color.resolve(scheme));
    };
    const QPainterPath rounded = ContinuousCorners::roundedRect(frame, previewRadius);
    switch (entry.kind) {
    case ClipboardEntry::Kind::text:
        symbol(u"text.alignleft"_s, ThemeColor::muted());
        return;
    case ClipboardEntry::Kind::link:
        symbol(u"link"_s, ThemeColor::electric());
        return;
    case ClipboardEntry::Kind::color:
        painter.fillPath(rounded, ThemeColor::fromHex(entry.value));
        painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
        painter.drawPath(rounded);
        return;
    case ClipboardEntry::Kind::file:
        NativeIconCache::shared().iconForFile(entry.value).paint(&painter, frame.toAlignedRect());
        return;
    case ClipboardEntry::Kind::image:
        break;
    }
    const QImage &picture = m_list.thumbnail(entry);
    if (picture.isNull()) {
        symbol(u"photo"_s, ThemeColor::muted());
        return;
    }
    // Fills the frame with the picture's proportions kept; what overhangs is clipped.
    const QSizeF size = QSizeF(picture.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter.save();
    painter.setClipPath(rounded);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

bool ClipboardRow::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        QToolTip::showText(event->globalPos(), SectionKit::plainToolTip(m_list.rowName(index.row())),
                           view->viewport());
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ClipboardRow::forget()
{
    m_lines.clear();
    m_titles.clear();
}
