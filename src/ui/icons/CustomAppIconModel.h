#pragma once

#include "ui/theme/Theme.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppStore;
class FilePicker;

// The app icon editor's state and operations: the picture the user picked or dropped, its
// background removed if they like, shaped as a preview, applied through the store or reset.
// Main thread only; only the background removal runs elsewhere, on a copy of the bytes.
class CustomAppIconModel : public QObject
{
    Q_OBJECT

public:
    // Cuts a picture's subject out; blocking, run off the main thread. Throws DomainError.
    using Removal = std::function<QByteArray(const QByteArray &)>;

    // `identity` is never empty; `appName` as the user sees it; `currentIcon` the app's own.
    // Without a `removal`, the app icon service's.
    CustomAppIconModel(AppStore &store, FilePicker &files, QString identity, QString appName,
                       QIcon currentIcon, Removal removal = {}, QObject *parent = nullptr);
    ~CustomAppIconModel() override;

    const QString &identity() const { return m_identity; }
    const QString &appName() const { return m_appName; }
    const QIcon &currentIcon() const { return m_currentIcon; }

    const std::optional<QByteArray> &original() const { return m_original; }
    const std::optional<QByteArray> &chosen() const { return m_chosen; }
    // `chosen` shaped at 256 pixels, shown at 128 points; null when it cannot be shaped.
    const QImage &preview() const { return m_preview; }
    const QString &filename() const { return m_filename; }
    bool isWorking() const { return m_working; }
    // The picture is being proved before the store takes it.
    bool isApplying() const { return m_applying; }
    const std::optional<QString> &message() const { return m_message; }
    bool hasFailed() const { return m_failed; }

    // The configuration gives this app a picture of its own.
    bool hasCustomIcon() const;
    Theme::Surface surface() const;
    bool backgroundWasRemoved() const;

    // Shows the open panel for one PNG, JPEG or HEIC picture; a chosen file is loaded.
    void choose();
    // Makes the file the editor's picture: only a regular file within the picture store's
    // per-picture limit that the store would accept; otherwise the failure sentence, and the
    // picture from before stays. The file is read, decoded and shaped off the main thread; the
    // picture changes when that is done, unless another was picked or dropped meanwhile.
    void load(const QString &path);
    void removeBackground();
    void keepBackground();
    // Stores `chosen` as the app's icon once it has been proved, off the main thread, that it
    // can become one.
    void apply();
    void reset();

Q_SIGNALS:
    // Any property changed.
    void changed();

private:
    void fail(const QString &sentence);
    // The removal's result, applied only while the picture is still the one it started from.
    void removalFinished(const QByteArray &started, const QByteArray &subject, const QImage &preview,
                         const QString &failure);

    AppStore &m_store;
    FilePicker &m_files;
    const QString m_identity;
    const QString m_appName;
    const QIcon m_currentIcon;
    Removal m_removal;

    std::optional<QByteArray> m_original;
    std::optional<QByteArray> m_chosen;
    QImage m_preview;
    // The preview of `original`, shown again when its background is kept.
    QImage m_originalPreview;
    QString m_filename;
    bool m_working = false;
    bool m_applying = false;
    // Counts picks and drops, so that only the latest one's reading is taken.
    quint64 m_loads = 0;
    std::optional<QString> m_message;
    bool m_failed = false;
};
