#pragma once

#include "model/icons/FolderIconCatalog.h"

#include <QImage>
#include <QWidget>
#include <qcoro/qcorotask.h>

class FolderArtwork;
class FolderIconDelivery;
class Spinner;

// One library icon's artwork: the decoded thumbnail, a small spinner while it downloads, or a
// folder symbol otherwise (with a question mark once loading failed). Coming on screen starts
// the download and the decoding; leaving it drops whatever they bring back. It fills the space
// its parent gives it.
class FolderIconArtworkView : public QWidget
{
    Q_OBJECT

public:
    enum class Content
    {
        placeholder,
        spinner,
        failure,
        artwork,
    };

    // `delivery` and `artwork` outlive the view.
    FolderIconArtworkView(FolderIconEntry entry, qint64 pixels, FolderIconDelivery &delivery,
                          FolderArtwork &artwork, QWidget *parent = nullptr);
    ~FolderIconArtworkView() override;

    const FolderIconEntry &entry() const { return m_entry; }
    qint64 pixels() const { return m_pixels; }
    // Another icon or size: a load under way is dropped and, when shown, a new one starts.
    void setEntry(FolderIconEntry entry, qint64 pixels);

    // Drawn shrunk by `scale` about `about` (in its own points), as the cell it stands in is
    // while pressed.
    void setPressScale(double scale, const QPointF &about);

    Content content() const;
    const QImage &image() const { return m_image; }
    bool isDownloading() const { return m_downloading; }
    bool hasFailed() const { return m_failed; }

Q_SIGNALS:
    // The shown content changed.
    void contentChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void start();
    void cancel();
    void setState(QImage image, bool downloading, bool failed);
    QCoro::Task<> load(quint64 generation);

    FolderIconEntry m_entry;
    qint64 m_pixels;
    FolderIconDelivery &m_delivery;
    FolderArtwork &m_artwork;
    QImage m_image;
    bool m_downloading = false;
    bool m_failed = false;
    // Each load's number; a load whose number is no longer current was cancelled.
    quint64 m_generation = 0;
    // A load was started for this showing and identity.
    bool m_loading = false;
    Spinner *m_spinner;
    double m_pressScale = 1;
    QPointF m_pressCentre;
};
