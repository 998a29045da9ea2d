#pragma once

#include "model/configuration/DockWidget.h"
#include "ui/tiles/host/TileView.h"

#include <QDateTime>
#include <QList>
#include <QString>

class MediaService;

// What the media service reports, in the arrangement of the widget's kind: a round cover with
// the play state (mini), the browser's video with its title (video), the cover, title, artist
// and a timeline (timeline), or the cover, title and artist with the transport symbols
// (standard, every other kind). A display only: its symbols show the play state and control
// nothing, so every press belongs to whoever shows the tile (on the dock, the panel opens, where
// the player is controlled). It reads the service when it draws, so it draws again whenever what
// it shows changes and on every tick of its beat.
class NowPlayingTile : public TileView
{
    Q_OBJECT

public:
    enum class Arrangement
    {
        mini,
        video,
        timeline,
        standard,
    };

    // The video arrangement counts as a viewer of the browser's video preview while a dock shows
    // it (not while the dock is hidden at its edge), or while it exists outside a dock.
    NowPlayingTile(const DockWidget &widget, QDateTime now, MediaService &media, QObject *parent = nullptr);
    ~NowPlayingTile() override;

    static Arrangement arrangement(const QString &kind);
    Arrangement arrangement() const { return m_arrangement; }
    const QDateTime &now() const { return m_now; }

    // The first line: the reading's title while connected, else "Connect a player" (the video
    // arrangement: else "YouTube").
    QString titleLine() const;
    // The second line: the standard arrangement's artist while connected, else
    // "Music · Spotify · YouTube"; the timeline's artist whether connected or not.
    QString secondLine() const;
    // "pause.fill" while the reading plays, else "play.fill".
    QString playSymbol() const;
    // The timeline's times: the position at `now` and the duration.
    QString elapsedText() const;
    QString totalText() const;
    // The width of the timeline's fill in a bar `width` wide: none without a positive duration.
    double fillWidth(double width) const;

    // A transport symbol where it is drawn in the frame.
    struct Symbol
    {
        QRectF box;
        QString name;
    };
    // The arrangement's transport symbols, left to right; none for the mini and video ones.
    QList<Symbol> symbols(const QRectF &frame) const;

    bool advance(const QDateTime &date) override;
    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;
    // The video arrangement's picture, while one is shown; the words drawn are read off the drawing.
    QString accessibleLabel() const override;

private:

    void paintMini(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintVideo(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintTimeline(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintStandard(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

    // Finds the dock that draws the tile, once the tile's host has taken it.
    void follow();
    void setViewing(bool viewing);

    MediaService &m_media;
    Arrangement m_arrangement;
    QDateTime m_now;
    bool m_viewing = false;
};
