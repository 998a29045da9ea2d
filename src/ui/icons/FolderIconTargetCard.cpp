/*
 * Shows the folder that is to receive an icon, and takes a new one by drop or from the file
 * manager. refresh brings the whole card in line with the model: it switches between invitation
 * and folder row, enables the buttons and fills the status line. The folder's current icon comes
 * later, from a coroutine that asks the model for a path and decodes the picture on a worker; a
 * generation number discards answers that have been overtaken. The status label lives in another
 * parent below the card, so it is placed by hand whenever the card moves or resizes.
 */
#include "ui/icons/FolderIconTargetCard.h"

#include "model/common/BoundedFile.h"
#include "model/common/DisplayText.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/icons/FolderIconModel.h"
#include "services/icons/IconTheme.h"
#include "services/icons/PictureDecoder.h"
#include "ui/UiLog.h"
#include "ui/dock/CopyDrop.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int cardInset = 12;
constexpr double cardCornerRadius = 10;
constexpr int glyphSide = 28;
constexpr int folderSide = 44;
// The status line's first line ends this far below the card's bottom edge.
constexpr int statusDrop = 20;
// Largest picture file read for a folder's own icon.
constexpr qint64 largestFolderPicture = 64 * 1024 * 1024;

// The picture a folder's settings name as its icon, its longer side at most `side` pixels; null
// when it is not a regular file within the limit or does not decode. Any thread.
QImage folderPicture(const QString &path, int side)
{
    // A file that cannot be read within the limit gives a null image and a log line, so the caller
    // has one failure case to test.
    const BoundedFile::Result file = BoundedFile::read(path, largestFolderPicture);
    if (!file) {
        qCInfo(lcShell).noquote() << "A folder's icon was not shown:" << BoundedFile::reason(file, path);
        return {};
    }
    // The decoder may throw. The exception is turned into a null image here, so it does not travel
    // through the future to the coroutine.
    try {
        return PictureDecoder::decode(file.bytes, side);
    } catch (const std::exception &failure) {
        qCInfo(lcShell).noquote() << "A folder's icon was not shown:" << failure.what();
        return {};
    }
}

QLabel *cardLabel(Theme::TextSize size, Theme::TextWeight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::textFont(size, weight, Theme::TextFace::standard));
    return label;
}

// A line that ends in "…" where it does not fit, and so never pushes the buttons beside it
// away: the folder's name cut at its end, its containing path at its start (so the nearest
// folders stay visible).
class ElidedLabel : public QLabel
{
public:
    ElidedLabel(Qt::TextElideMode mode, QWidget *parent)
        : QLabel(parent)
        , m_mode(mode)
    {
        setTextFormat(Qt::PlainText);
    }

    // A width of 0 lets the layout squeeze the label below its text's width, which a plain QLabel
    // would not allow. The height is kept so the line does not collapse.
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        // Elided at each paint for the width of the moment; text() stays whole, so widening the
        // card brings the rest back.
        const QString shown = fontMetrics().elidedText(text(), m_mode, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    Qt::TextElideMode m_mode;
};

} // namespace

FolderIconTargetCard::FolderIconTargetCard(FolderIconModel &model, QWidget *statusParent, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_invitation(new QWidget(this))
    , m_folder(new QWidget(this))
    , m_folderIcon(new QLabel(m_folder))
    , m_name(new ElidedLabel(Qt::ElideRight, m_folder))
    , m_location(new ElidedLabel(Qt::ElideLeft, m_folder))
    , m_choose(new QPushButton(u"Choose Folder…"_s, m_invitation))
    , m_reset(new QPushButton(u"Reset to Default"_s, m_folder))
    , m_apply(new QPushButton(u"Apply Icon"_s, m_folder))
    , m_status(cardLabel(Theme::TextSize::caption, Theme::TextWeight::regular, statusParent))
{
    setAcceptDrops(true);
    setAccessibleName(u"Target folder"_s);

    auto *glyph = new QLabel(m_invitation);
    // refresh finds the label again by this name to redraw its symbol.
    glyph->setObjectName(u"glyph"_s);
    glyph->setFixedSize(glyphSide, glyphSide);
    auto *invite = cardLabel(Theme::TextSize::body, Theme::TextWeight::regular, m_invitation);
    invite->setText(u"Drag a folder here, or choose one"_s);
    auto *inviteRow = new QHBoxLayout(m_invitation);
    inviteRow->setContentsMargins(0, 0, 0, 0);
    inviteRow->setSpacing(12);
    inviteRow->addWidget(glyph);
    inviteRow->addWidget(invite);
    inviteRow->addStretch();
    inviteRow->addWidget(m_choose);

    m_folderIcon->setFixedSize(folderSide, folderSide);
    m_folderIcon->setAccessibleName(u"Folder icon"_s);
    m_name->setFont(
        Theme::textFont(Theme::TextSize::body, Theme::TextWeight::semibold, Theme::TextFace::standard));
    m_location->setFont(
        Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_name);
    names->addWidget(m_location);
    auto *folderRow = new QHBoxLayout(m_folder);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->setSpacing(12);
    folderRow->addWidget(m_folderIcon);
    folderRow->addLayout(names, 1);
    folderRow->addWidget(m_reset);
    folderRow->addWidget(m_apply);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
    layout->setSpacing(Theme::defaultSpacing);
    // Both share the row, and refresh shows one of them at a time depending on the target.
    layout->addWidget(m_invitation);
    layout->addWidget(m_folder);

    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_status->setAccessibleName(u"Status"_s);
    // A long sentence (a path in it) goes on over more lines, never cut.
    m_status->setWordWrap(true);

    connect(m_choose, &QPushButton::clicked, &m_model, &FolderIconModel::chooseFromFileManager);
    connect(m_reset, &QPushButton::clicked, &m_model, &FolderIconModel::resetTarget);
    connect(m_apply, &QPushButton::clicked, &m_model, &FolderIconModel::apply);
    // Return is the main key and Enter the one on the keypad; Qt tells them apart, so each gets a
    // shortcut.
    for (const QKeySequence &keys :
         { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The shortcut does not go through the button, so it tests for itself what would make
            // a click possible. Without a target the folder row is hidden and nothing is applied.
            if (m_folder->isVisible() && m_apply->isEnabled()) {
                m_model.apply();
            }
        });
    }
    connect(&m_model, &FolderIconModel::changed, this, &FolderIconTargetCard::refresh);
    refresh();
}

void FolderIconTargetCard::refresh()
{
    const ColorScheme scheme = Theme::scheme(palette());
    const QColor muted = ThemeColor::muted().resolve(scheme);
    const std::optional<QString> &target = m_model.target();
    m_invitation->setVisible(!target);
    m_folder->setVisible(target.has_value());
    if (auto *glyph = m_invitation->findChild<QLabel *>(u"glyph"_s)) {
        const qreal ratio = devicePixelRatioF();
        // Resizable, scaled to fit its square.
        QImage symbol(QSize(glyphSide, glyphSide) * ratio, QImage::Format_ARGB32_Premultiplied);
        symbol.setDevicePixelRatio(ratio);
        symbol.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is turned into a pixmap.
            QPainter painter(&symbol);
            painter.setRenderHint(QPainter::Antialiasing);
            SymbolCatalog::shared().drawFitted(painter, QRectF(0, 0, glyphSide, glyphSide),
                                               u"folder.badge.plus"_s, muted);
        }
        glyph->setPixmap(QPixmap::fromImage(symbol));
    }
    if (target) {
        const QFileInfo info(*target);
        m_name->setText(DisplayText::clipped(info.fileName()));
        m_location->setText(DisplayText::clipped(info.absolutePath()));
        QPalette locationPalette = m_location->palette();
        locationPalette.setColor(QPalette::WindowText, muted);
        m_location->setPalette(locationPalette);
        // Fetched again when the folder changes and after every outcome, which may have changed it.
        const QString message = m_model.message().value_or(QString());
        // Other changes of the model, such as a selection, pass this test without a new fetch, so
        // the icon does not flicker back to the plain folder.
        if (*target != m_iconFolder || message != m_iconMessage || m_folderIcon->pixmap().isNull()) {
            m_iconFolder = *target;
            m_iconMessage = message;
            // The theme's folder stands in straight away, so the previous folder's picture is not
            // shown beside the new name. It stays if there is no custom icon or it cannot be
            // decoded.
            m_folderIcon->setPixmap(
                IconTheme::icon(u"folder"_s).pixmap(QSize(folderSide, folderSide), devicePixelRatioF()));
            // The raised number makes any fetch still under way give up when it resumes. The
            // returned task is not kept: the coroutine runs on without it.
            showFolderIcon(*target, ++m_iconGeneration);
        }
    }
    m_apply->setEnabled(m_model.selected().has_value() && !m_model.isBusy());
    m_reset->setEnabled(!m_model.isBusy());
    m_choose->setEnabled(!m_model.isBusy());
    const std::optional<QString> &message = m_model.message();
    m_status->setVisible(message.has_value());
    if (message) {
        m_status->setText(DisplayText::clipped(*message));
        QPalette statusPalette = m_status->palette();
        statusPalette.setColor(QPalette::WindowText,
                               m_model.failed() ? ThemeColor::hueText(ThemeColor::Hue::orange).resolve(scheme)
                                                : muted);
        m_status->setPalette(statusPalette);
        // Comes after the text is set, because the height depends on how it wraps.
        placeStatus();
        // Widgets added to the same parent later are stacked above the label and could cover it.
        m_status->raise();
    }
    update();
}

// Both arguments are taken by value so that they live in the coroutine's frame; a reference to the
// model's target could change or dangle during a wait.
QCoro::Task<> FolderIconTargetCard::showFolderIcon(QString folder, quint64 generation)
{
    // The card may be destroyed during either wait. After each one this pointer is tested first,
    // before a member is read.
    const QPointer self(this);
    auto asking = m_model.customIcon(folder);
    const std::optional<QString> icon = co_await std::move(asking);
    if (!self || generation != m_iconGeneration || !icon) {
        co_return;
    }
    // Any file may be named there, a FIFO or a large photo among them: it is read through the
    // bounded reader and decoded to the card's size off the main thread.
    const int side = int(std::lround(folderSide * devicePixelRatioF()));
    // The worker gets copies of the path and the size and nothing of the card, which belongs to
    // the main thread.
    QFuture<QImage> decoding = PanelWork::run([path = *icon, side] { return folderPicture(path, side); });
    QImage picture = co_await decoding;
    // Tested again, since the target may have changed during the decoding too.
    if (!self || generation != m_iconGeneration || picture.isNull()) {
        co_return;
    }
    // Tells the label that these are device pixels; otherwise the picture would be drawn too large
    // on a dense screen.
    picture.setDevicePixelRatio(devicePixelRatioF());
    m_folderIcon->setPixmap(QPixmap::fromImage(picture));
}

void FolderIconTargetCard::placeStatus()
{
    if (!m_status->parentWidget()) {
        return;
    }
    // mapTo needs the status parent to be an ancestor of the card. bottomLeft lies on the last row
    // of pixels, so 1 is added to reach the edge itself.
    const QPoint corner = mapTo(m_status->parentWidget(), rect().bottomLeft() + QPoint(0, 1));
    const int width = std::max(0, this->width() - 2 * cardInset);
    const int lineHeight = m_status->fontMetrics().height();
    // With the card's edge at 88 and a line height of 16, the top is 88 + 20 - 16 = 92, so the
    // first line ends at 108. Further lines grow downwards from there, and the height is at least
    // one line.
    m_status->setGeometry(corner.x() + cardInset, corner.y() + statusDrop - lineHeight, width,
                          std::max(lineHeight, m_status->heightForWidth(width)));
}

void FolderIconTargetCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point inside, so the stroke of width 1 lies wholly within the card instead of being
    // cut in half at its edge.
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = ContinuousCorners::roundedRect(edge, cardCornerRadius);
    const ColorScheme scheme = Theme::scheme(palette());
    // The faint white of the dark scheme reads as nothing on a light window: ink there instead.
    const QColor wash = scheme == ColorScheme::dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    QColor fill = m_dropTargeted ? ThemeColor::electric().resolve(scheme) : wash;
    // Setting the alpha replaces that of the colour, so the strength of the tint is decided here
    // for both cases.
    fill.setAlphaF(m_dropTargeted ? 0.35f : 0.06f);
    painter.fillPath(outline, fill);
    QColor stroke = wash;
    stroke.setAlphaF(0.10f);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(outline);
}

void FolderIconTargetCard::dragEnterEvent(QDragEnterEvent *event)
{
    // The card lights up just for a drag that carries URLs and that CopyDrop has taken.
    if (event->mimeData()->hasUrls() && CopyDrop::take(event)) {
        setDropTargeted(true);
    }
}

void FolderIconTargetCard::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        CopyDrop::take(event);
    }
}

void FolderIconTargetCard::dragLeaveEvent(QDragLeaveEvent *)
{
    setDropTargeted(false);
}

void FolderIconTargetCard::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the highlight is cleared here, before the early
    // returns.
    setDropTargeted(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    if (!CopyDrop::take(event)) {
        return;
    }
    // The first item only; the model decides whether it is a folder, after the drop is done.
    QTimer::singleShot(0, &m_model, [model = &m_model, url = urls.first()] { model->choose(url); });
}

void FolderIconTargetCard::moveEvent(QMoveEvent *event)
{
    // The status line is not a child of the card and so does not move along with it.
    QWidget::moveEvent(event);
    placeStatus();
}

void FolderIconTargetCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeStatus();
}

void FolderIconTargetCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The glyph and the label palettes hold colours resolved for one scheme, so they are made
    // again. refresh sets the palettes of the labels, not of the card, and so does not trigger
    // itself.
    if (event->type() == QEvent::PaletteChange) {
        refresh();
    }
}

void FolderIconTargetCard::setDropTargeted(bool targeted)
{
    // Repaints just on a real change, so repeated calls cost nothing.
    if (targeted != m_dropTargeted) {
        m_dropTargeted = targeted;
        update();
    }
}
