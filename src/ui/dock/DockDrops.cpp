#include "ui/dock/DockDrops.h"

#include "model/catalog/Catalog.h"
#include "store/AppStore.h"
#include "store/WidgetTransfer.h"
#include "ui/UiLog.h"
#include "ui/dock/CopyDrop.h"
#include "ui/dock/DockView.h"
#include "ui/library/LibraryCard.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QLatin1StringView transferPrefix("halvorn-widget:");

QList<QUrl> localFiles(const QMimeData &mime)
{
    QList<QUrl> files;
    for (const QUrl &url : mime.urls()) {
        if (url.isLocalFile()) {
            files.append(url);
        }
    }
    return files;
}

WidgetTransfer::Origin originOf(const QDropEvent &event)
{
    // A card of the library carries a launcher's app or folder; text from elsewhere does not.
    return qobject_cast<LibraryCard *>(event.source()) ? WidgetTransfer::Origin::library
                                                       : WidgetTransfer::Origin::outside;
}

} // namespace

DockDrops::DockDrops(DockView &view)
    : m_view(view)
{
}

void DockDrops::enter(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    m_cardWidth.reset();
    if ((!mime->hasUrls() && !mime->hasText()) || !CopyDrop::take(event)) {
        return;
    }
    // Files go where the tile under them sends them: the row opens no room for a card that
    // travels with files.
    const QString text = mime->hasText() ? mime->text() : QString();
    if (text.startsWith(transferPrefix) && localFiles(*mime).isEmpty()) {
        try {
            m_cardWidth = Catalog::find(WidgetTransfer::decode(text, originOf(*event)).kind).width;
        } catch (const std::exception &) {
            // A card that cannot land opens no room.
        }
    }
    if (m_cardWidth) {
        m_view.holdGap(gapAt(m_view.toView(event->position())));
    }
}

void DockDrops::move(QDragMoveEvent *event)
{
    if (!CopyDrop::take(event)) {
        return;
    }
    if (m_cardWidth) {
        m_view.holdGap(gapAt(m_view.toView(event->position())));
    }
}

void DockDrops::leave()
{
    m_cardWidth.reset();
    m_view.holdGap(std::nullopt);
}

std::optional<DockRowLayout::Gap> DockDrops::gapAt(const QPointF &point) const
{
    const DockRowLayout &layout = m_view.layout();
    if (!m_cardWidth || !m_view.surfaceFrame().contains(point)) {
        return std::nullopt;
    }
    // Measured along the row as it stands without the room, which moves nothing under the pointer.
    const QPointF origin = m_view.rowOrigin();
    if (point.x() < origin.x() || point.x() >= origin.x() + layout.restingWidth()) {
        return std::nullopt;
    }
    return DockRowLayout::Gap { layout.insertionIndex(point.x() - origin.x()),
                                *m_cardWidth + layout.spacing() };
}

void DockDrops::drop(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const QPointF point = m_view.toView(event->position());
    const QList<QUrl> files = localFiles(*mime);
    if (!CopyDrop::take(event)) {
        leave();
        return;
    }
    // Where the card lands; the room stays open for it until the row takes it.
    const std::optional<DockRowLayout::Gap> landing = gapAt(point);
    m_cardWidth.reset();
    m_view.releaseGap();
    AppStore &store = m_view.store();

    // The row takes files alone; everything else goes to the dock as a whole.
    const QPointF origin = m_view.rowOrigin();
    const QRectF row(origin, QSizeF(m_view.layout().row().width, DockView::surfaceHeight));
    if (!files.isEmpty() && row.contains(point) && m_view.surfaceFrame().contains(point)) {
        dropFiles(files, point.x() - origin.x());
    } else {
        for (const QUrl &file : files) {
            store.appendFiles({ file });
        }
        const QString text = mime->hasText() ? mime->text() : QString();
        if (text.startsWith(transferPrefix)) {
            std::optional<DockWidget> card;
            try {
                card = WidgetTransfer::decode(text, originOf(*event));
            } catch (const std::exception &refusal) {
                // Text that only looks like a transfer is not one: dropped without a word.
                qCDebug(lcShell) << "dropped text is no widget transfer:" << refusal.what();
            }
            // A full dock is the store's to report.
            if (card) {
                addCard(*card, landing ? std::optional(landing->index) : std::nullopt);
            }
        }
    }
    // Closes the room unless the card filled it.
    m_view.holdGap(std::nullopt);
}

void DockDrops::addCard(const DockWidget &card, std::optional<int> index)
{
    AppStore &store = m_view.store();
    QSet<QUuid> before;
    for (const DockWidget &widget : store.displayedWidgets(m_view.display())) {
        before.insert(widget.id);
    }
    // A copy joins the active profile at its end.
    if (!store.addWidget(card) || !index) {
        return;
    }
    const QList<DockWidget> shown = store.displayedWidgets(m_view.display());
    for (qsizetype from = 0; from < shown.size(); ++from) {
        if (!before.contains(shown.at(from).id)) {
            const int to = std::min(*index, int(shown.size()) - 1);
            if (to != from) {
                store.setActiveDisplay(m_view.display());
                store.moveDisplayed(int(from), to);
            }
            return;
        }
    }
}

void DockDrops::dropFiles(const QList<QUrl> &urls, double rowX)
{
    // The store places tiles one after another from 0, without the running apps between them:
    // the drop is carried over to that place of the tile it landed on.
    const DockRowLayout::Row &row = m_view.layout().row();
    double start = 0;
    double x = -1;
    const double spacing = m_view.store().config().spacing;
    for (qsizetype i = 0; i < row.tiles.size(); ++i) {
        const QRectF &tile = row.tiles.at(i);
        if (rowX >= tile.left() && rowX < tile.right()) {
            x = start + (rowX - tile.left());
            break;
        }
        start += row.widths.at(i) + spacing;
    }
    m_view.store().routeDroppedFiles(urls, x, m_view.display());
}
