#include "ui/dock/DockDrops.h"

#include "store/AppStore.h"
#include "store/WidgetTransfer.h"
#include "ui/UiLog.h"
#include "ui/dock/CopyDrop.h"
#include "ui/dock/DockView.h"
#include "ui/library/LibraryCard.h"

#include <QDropEvent>
#include <QMimeData>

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
    if (mime->hasUrls() || mime->hasText()) {
        CopyDrop::take(event);
    }
}

void DockDrops::move(QDragMoveEvent *event)
{
    CopyDrop::take(event);
}

void DockDrops::drop(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const QPointF point = m_view.toView(event->position());
    const QList<QUrl> files = localFiles(*mime);
    if (!CopyDrop::take(event)) {
        return;
    }
    AppStore &store = m_view.store();

    // The row takes files alone; everything else goes to the dock as a whole.
    const QPointF origin = m_view.rowOrigin();
    const QRectF row(origin, QSizeF(m_view.layout().row().width, DockView::surfaceHeight));
    if (!files.isEmpty() && row.contains(point) && m_view.surfaceFrame().contains(point)) {
        dropFiles(files, point.x() - origin.x());
        return;
    }
    for (const QUrl &file : files) {
        store.appendFiles({ file });
    }
    const QString text = mime->hasText() ? mime->text() : QString();
    if (!text.startsWith(transferPrefix)) {
        return;
    }
    try {
        // A copy joins the active profile at its end; a full dock is the store's to report.
        store.addWidget(WidgetTransfer::decode(text, originOf(*event)));
    } catch (const std::exception &refusal) {
        // Text that only looks like a transfer is not one: dropped without a word.
        qCDebug(lcShell) << "dropped text is no widget transfer:" << refusal.what();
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
