#pragma once

#include "ui/tiles/host/TileView.h"

#include <QPointer>
#include <QString>
#include <optional>

class FolderCopies;
struct WidgetContext;

// The tile of a files widget (a folder, downloads, recent files, the shelf, screenshots or the
// trash): the kind's large symbol over the widget's name, with a small ring filling up while
// files are being copied into its folder.
class FilesTile : public TileView
{
    Q_OBJECT

public:
    explicit FilesTile(const WidgetContext &context, QObject *parent = nullptr);

    const QString &title() const { return m_title; }
    // The share of the copy into the folder done; nothing while no copy goes there.
    const std::optional<double> &copyProgress() const { return m_copyProgress; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    void followCopies();

    QString m_symbol;
    QString m_title;
    bool m_trash;
    QString m_folder;
    QPointer<FolderCopies> m_copies;
    std::optional<double> m_copyProgress;
};
