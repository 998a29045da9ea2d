#include "ui/panels/sections/ClipboardRow.h"

#include "model/common/BoundedFile.h"
#include "model/common/DisplayText.h"
#include "model/common/UnicodeText.h"
#include "model/time/RelativeTime.h"
#include "platform/Opener.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/ServicesLog.h"
#include "services/clipboard/ClipboardPanelModel.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/icons/NativeIconCache.h"
#include "services/icons/PictureDecoder.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int titleLines = 2;
const QString ellipsis = u"\u2026"_s;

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

// Lays the text out in lines of the width, stopping after `limit` lines; the line count.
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

double starSide()
{
    return SymbolCatalog::side(Theme::pointSize(Theme::TextSize::caption));
}

} // namespace

ClipboardRow::ClipboardRow(ClipboardEntry entry, ClipboardPanelModel &model, ClipboardStore &store,
                           Opener *opener, std::function<QDateTime()> now, QWidget *parent)
    : QAbstractButton(parent)
    , m_entry(std::move(entry))
    , m_model(model)
    , m_store(store)
    , m_opener(opener)
    , m_now(std::move(now))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const QString shownTitle = DisplayText::clipped(title(m_entry));
    setAccessibleName(shownTitle);
    setAccessibleDescription(m_entry.favourite ? u"Favourite"_s : QString());
    setToolTip(shownTitle);
    connect(this, &QAbstractButton::clicked, this, [this] { m_model.use(m_entry); });
}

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
    if (text.size() <= 2 * keep && lineCount(text, font, width) <= titleLines) {
        return text;
    }
    // Character boundaries near both ends: the ends of the first characters and the starts of
    // the last ones, nearest the edge first.
    QList<qsizetype> headEnds;
    const QString head = text.left(keep);
    QTextBoundaryFinder forward(QTextBoundaryFinder::Grapheme, head);
    for (qsizetype at = forward.toNextBoundary(); at > 0 && at < head.size(); at = forward.toNextBoundary()) {
        headEnds.append(at);
    }
    QList<qsizetype> tailStarts;
    const qsizetype tailOffset = std::max<qsizetype>(0, text.size() - keep);
    const QString tail = text.mid(tailOffset);
    QTextBoundaryFinder backward(QTextBoundaryFinder::Grapheme, tail);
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

QList<QAction *> ClipboardRow::menuActions(QObject *parent)
{
    QList<QAction *> actions;
    const auto add = [&](const QString &text, auto slot) {
        auto *action = new QAction(text, parent);
        connect(action, &QAction::triggered, this, slot);
        actions.append(action);
    };
    add(u"Copy"_s, [this] { m_model.use(m_entry); });
    add(m_entry.favourite ? u"Remove from Favourites"_s : u"Add to Favourites"_s,
        [this] { m_model.toggleFavourite(m_entry); });
    if (m_entry.kind == ClipboardEntry::Kind::file) {
        add(u"Show in Folder"_s, [this] {
            if (m_opener) {
                m_opener->reveal(m_entry.value);
            }
        });
    }
    actions.append(nullptr);
    add(u"Remove"_s, [this] { m_model.remove(m_entry); });
    return actions;
}

double ClipboardRow::textWidth(int width) const
{
    double taken = 2 * padding + previewSide + spacing;
    if (m_entry.favourite) {
        taken += spacing + starSide();
    }
    return std::max(1.0, width - taken);
}

const QString &ClipboardRow::titleFor(double width) const
{
    if (width != m_titleWidth) {
        m_titleWidth = width;
        // Two lines hold far less than a display length: clipping only drops direction controls,
        // which would make the copy read in another order than it is stored.
        m_title = DisplayText::clipped(shortened(title(m_entry), titleFont(), width));
    }
    return m_title;
}

const QTextLayout &ClipboardRow::titleLayout(double width, int &lines) const
{
    if (!m_layout || width != m_layoutWidth) {
        m_layoutWidth = width;
        m_layout = std::make_unique<QTextLayout>(titleFor(width), titleFont());
        m_layoutLines = layOut(*m_layout, width, titleLines);
    }
    lines = m_layoutLines;
    return *m_layout;
}

int ClipboardRow::heightForWidth(int width) const
{
    if (const auto known = m_heights.constFind(width); known != m_heights.cend()) {
        return *known;
    }
    int lines = 0;
    titleLayout(textWidth(width), lines);
    const double text = std::max(1, lines) * QFontMetricsF(titleFont()).lineSpacing()
        + QFontMetricsF(timeFont()).lineSpacing();
    const int height = int(std::ceil(2 * padding + std::max(previewSide, text)));
    m_heights.insert(width, height);
    return height;
}

QSize ClipboardRow::sizeHint() const
{
    // Before the first layout the row is as wide as a panel's content.
    const int width = this->width() > 0 && testAttribute(Qt::WA_Resized) ? this->width() : 346;
    return { width, heightForWidth(width) };
}

void ClipboardRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The title may wrap differently at the new width.
    if (heightForWidth(width()) != height()) {
        updateGeometry();
    }
}

void ClipboardRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    const QRectF card = QRectF(rect());
    const QPainterPath background = ContinuousCorners::roundedRect(card, cornerRadius);
    QColor fill = ThemeColor::tile().resolve(scheme);
    if (isDown()) {
        fill.setAlphaF(std::min(1.0, double(fill.alphaF()) * 2));
    }
    painter.fillPath(background, fill);
    if (hasFocus()) {
        painter.setPen(QPen(ThemeColor::electric().resolve(scheme), 1.5));
        painter.drawPath(background);
    }

    const QRectF content = card.adjusted(padding, padding, -padding, -padding);
    paintPreview(painter,
                 QRectF(content.left(), content.center().y() - previewSide / 2, previewSide, previewSide));

    const double lineWidth = textWidth(width());
    int laidOut = 0;
    const QTextLayout &title = titleLayout(lineWidth, laidOut);
    const int lines = std::min(titleLines, laidOut);
    const QFontMetricsF timeMetrics(timeFont());
    const double titleHeight = lines * QFontMetricsF(titleFont()).lineSpacing();
    const double textLeft = content.left() + previewSide + spacing;
    const double textTop = content.center().y() - (titleHeight + timeMetrics.lineSpacing()) / 2;
    painter.setPen(palette().color(QPalette::WindowText));
    for (int index = 0; index < lines; ++index) {
        title.lineAt(index).draw(&painter, { textLeft, textTop });
    }
    painter.setFont(timeFont());
    painter.setPen(ThemeColor::muted().resolve(scheme));
    const QString time = RelativeTime::describe(m_entry.added, m_now(), SectionKit::displayLocale());
    painter.drawText(QRectF(textLeft, textTop + titleHeight, lineWidth, timeMetrics.lineSpacing()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     timeMetrics.elidedText(time, Qt::ElideRight, lineWidth));

    if (m_entry.favourite) {
        const double side = starSide();
        SymbolCatalog::shared().draw(
            painter, QRectF(content.right() - side, content.center().y() - side / 2, side, side),
            u"star.fill"_s, ThemeColor::electric().resolve(scheme));
    }
}

void ClipboardRow::paintPreview(QPainter &painter, const QRectF &frame)
{
    const ColorScheme scheme = SectionKit::scheme(*this);
    const auto symbol = [&](const QString &name, const ThemeColor &color) {
        const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::title));
        const QRectF box(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
        SymbolCatalog::shared().draw(painter, box, name, color.resolve(scheme));
    };
    const QPainterPath rounded = ContinuousCorners::roundedRect(frame, previewRadius);
    switch (m_entry.kind) {
    case ClipboardEntry::Kind::text:
        symbol(u"text.alignleft"_s, ThemeColor::muted());
        return;
    case ClipboardEntry::Kind::link:
        symbol(u"link"_s, ThemeColor::electric());
        return;
    case ClipboardEntry::Kind::color:
        painter.fillPath(rounded, ThemeColor::fromHex(m_entry.value));
        painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
        painter.drawPath(rounded);
        return;
    case ClipboardEntry::Kind::file:
        NativeIconCache::shared().iconForFile(m_entry.value).paint(&painter, frame.toAlignedRect());
        return;
    case ClipboardEntry::Kind::image:
        break;
    }
    const QImage &picture = thumbnail();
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

const QImage &ClipboardRow::thumbnail()
{
    // Read once per row, when it is first drawn, off the main thread and only as large as the
    // preview; the symbol shows until then.
    if (!m_thumbnailRead) {
        m_thumbnailRead = true;
        if (const std::optional<QString> path = m_store.imageURL(m_entry)) {
            connect(&m_thumbnailWork, &QFutureWatcherBase::finished, this, [this] {
                m_thumbnail = m_thumbnailWork.result();
                update();
            });
            const int side = int(std::ceil(previewSide * devicePixelRatioF()));
            m_thumbnailWork.setFuture(
                PanelWork::run([path = *path, side] { return thumbnailOf(path, side); }));
        }
    }
    return m_thumbnail;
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

void ClipboardRow::mousePressEvent(QMouseEvent *event)
{
    m_pressedAt = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void ClipboardRow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !isDown()
        || (event->position().toPoint() - m_pressedAt).manhattanLength()
            < QApplication::startDragDistance()) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    // A drag is not a click.
    setDown(false);
    auto *drag = new QDrag(this);
    drag->setMimeData(dragContents(m_entry, m_store).release());
    drag->setPixmap(grab());
    drag->setHotSpot(m_pressedAt);
    drag->exec(Qt::CopyAction);
}

void ClipboardRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    for (QAction *action : menuActions(&menu)) {
        if (action) {
            menu.addAction(action);
        } else {
            menu.addSeparator();
        }
    }
    menu.exec(event->globalPos());
}
