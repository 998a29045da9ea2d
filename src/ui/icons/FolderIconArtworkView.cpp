/*
 * Loads one icon in a coroutine and paints the content its fields add up to. start takes a fresh
 * generation number and runs load, which waits for the download where one is needed, then for the
 * decoding, and reports each stage through setState. cancel does not stop work already begun: it
 * raises the number, and load compares its own after each wait and drops the result if they
 * differ. Showing the view starts a load; hiding or destroying it cancels.
 */
#include "ui/icons/FolderIconArtworkView.h"

#include "services/icons/FolderArtwork.h"
#include "services/icons/FolderIconDelivery.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPointer>
#include <cmath>
#include <qcoro/qcorofuture.h>

namespace {

constexpr double symbolInset = 12;

// A failed decoding comes back as a flag beside the image, so the waiting coroutine has no
// exception to handle.
struct Decoded
{
    QImage image;
    bool failed = false;
};

} // namespace

FolderIconArtworkView::FolderIconArtworkView(FolderIconEntry entry, qint64 pixels,
                                             FolderIconDelivery &delivery, FolderArtwork &artwork,
                                             QWidget *parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_pixels(pixels)
    , m_delivery(delivery)
    , m_artwork(artwork)
    , m_spinner(new Spinner(Spinner::Size::small, this))
{
    setAccessibleName(m_entry.name);
}

FolderIconArtworkView::~FolderIconArtworkView()
{
    // The spinner that cancel touches is a child, and Qt deletes children later, in the base
    // class's destructor.
    cancel();
}

void FolderIconArtworkView::setEntry(FolderIconEntry entry, qint64 pixels)
{
    // Compared before the move below empties `entry`. With the same id and size the rest of the
    // entry is replaced and the image stays; a hidden view just stores the new entry, and its next
    // showing loads it.
    const bool sameIdentity = entry.id == m_entry.id && pixels == m_pixels;
    m_entry = std::move(entry);
    m_pixels = pixels;
    setAccessibleName(m_entry.name);
    if (!sameIdentity && isVisible()) {
        cancel();
        start();
    }
}

FolderIconArtworkView::Content FolderIconArtworkView::content() const
{
    // The order is the precedence: an image wins over a download, and a download over a failure.
    if (!m_image.isNull()) {
        return Content::artwork;
    }
    if (m_downloading) {
        return Content::spinner;
    }
    return m_failed ? Content::failure : Content::placeholder;
}

void FolderIconArtworkView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window's own show event comes after the one show() sends, and may come once it is
    // hidden again: a load runs once per showing.
    if (isVisible() && !m_loading) {
        start();
    }
}

void FolderIconArtworkView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    cancel();
}

void FolderIconArtworkView::start()
{
    cancel();
    // Stays true after the load has ended, so a second show event in the same showing does not
    // load again; cancel clears it.
    m_loading = true;
    // The returned task is not kept. A QCoro task starts at once and runs to its end without its
    // handle, which is why cancelling goes by the number.
    load(m_generation);
}

void FolderIconArtworkView::cancel()
{
    // Numbers need only differ, not follow on: setEntry cancels and start cancels again, so 4
    // becomes 6. The image and flags are left alone, as the next load clears them.
    ++m_generation;
    m_loading = false;
    m_spinner->setBusy(false);
}

void FolderIconArtworkView::setState(QImage image, bool downloading, bool failed)
{
    // Taken before the fields change, to tell whether the kind of content did. One image replacing
    // another repaints without a signal. The signal comes last, so its receivers see the new
    // state.
    const Content before = content();
    m_image = std::move(image);
    m_downloading = downloading;
    m_failed = failed;
    m_spinner->setBusy(content() == Content::spinner);
    update();
    if (content() != before) {
        Q_EMIT contentChanged();
    }
}

QCoro::Task<> FolderIconArtworkView::load(quint64 generation)
{
    const QPointer<FolderIconArtworkView> self(this);
    // The view may be destroyed during a wait, so the pointer is tested before the number is read
    // through it.
    const auto current = [self, generation] { return self && self->m_generation == generation; };
    setState({}, false, false);
    // Copies, because setEntry may replace the members while this load is waiting.
    const FolderIconEntry entry = m_entry;
    const qint64 pixels = m_pixels;
    if (!m_delivery.isAvailable(entry)) {
        setState({}, true, false);
        // The failure is noted and not shown from the catch, because the view must first be found
        // to be still there and still on this load.
        bool fetched = true;
        try {
            QCoro::Task<QString> fetching = m_delivery.fetch(entry);
            co_await fetching;
        } catch (const std::exception &) {
            // The view shows no sentence: the question mark says it.
            fetched = false;
        }
        if (!current()) {
            co_return;
        }
        // After a successful download this shows the plain folder until the decoding is done;
        // after a failed one it shows the question mark and the load ends.
        setState({}, false, !fetched);
        if (!fetched) {
            co_return;
        }
    }
    // The job captures the artwork and copies, not the view, which may be gone before the job
    // ends; the artwork outlives the view.
    FolderArtwork *artwork = &m_artwork;
    QFuture<Decoded> decoding = PanelWork::run([artwork, entry, pixels] {
        try {
            return Decoded { artwork->image(entry, pixels), false };
        } catch (const std::exception &) {
            return Decoded { {}, true };
        }
    });
    const Decoded decoded = co_await decoding;
    // Off screen meanwhile: the image stays in the artwork's cache for the next showing.
    if (!current()) {
        co_return;
    }
    // A null image counts as a failure even without an exception; otherwise the plain folder would
    // stay as if loading were still to come.
    setState(decoded.image, false, decoded.failed || decoded.image.isNull());
}

void FolderIconArtworkView::setPressScale(double scale, const QPointF &about)
{
    if (scale == m_pressScale && about == m_pressCentre) {
        return;
    }
    m_pressScale = scale;
    m_pressCentre = about;
    update();
}

void FolderIconArtworkView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QRect centred(QPoint(), m_spinner->sizeHint());
    centred.moveCenter(rect().center());
    m_spinner->setGeometry(centred);
}

void FolderIconArtworkView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_pressScale != 1) {
        // Moves the centre to the origin, scales and moves back, so the centre stays put: with a
        // centre of 50 and a scale of 0.9, a point at 0 lands on 5.
        painter.translate(m_pressCentre);
        painter.scale(m_pressScale, m_pressScale);
        painter.translate(-m_pressCentre);
    }
    const QRectF box = rect();
    const QColor secondary = ThemeColor::muted().resolve(Theme::scheme(palette()));
    switch (content()) {
    case Content::artwork: {
        // Fitted whole and centred, enlarged if need be: an image of 200 by 100 in a box of 64 by
        // 64 becomes 64 by 32, with 16 free above and below.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted),
                          m_image);
        break;
    }
    case Content::spinner:
        // The spinner draws itself.
        break;
    case Content::failure:
    case Content::placeholder: {
        // Resizable and scaled to fit: the glyph's ink as large as the inset box lets it be.
        const QRectF inset = box.adjusted(symbolInset, symbolInset, -symbolInset, -symbolInset);
        // The inset takes 12 from each side, so a view of 24 or less in width or height has no
        // room left and draws no symbol.
        if (inset.isValid()) {
            SymbolCatalog::shared().drawFitted(
                painter, inset,
                content() == Content::failure ? QStringLiteral("questionmark.folder") : QStringLiteral("folder"),
                secondary);
        }
        break;
    }
    }
}
