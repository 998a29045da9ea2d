#pragma once

#include "model/spaces/SpacePreview.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class Cancellation;
class FilePicker;

// What the Spaces window shows: the Space last read and checked, or why it could not be, and
// whether it was applied. Reading never changes the configuration; only apply() does. The file
// is read and checked off the main thread; until that is done there is no preview, so nothing
// can be applied. A read that a later one replaces is given up. Main thread only.
class SpaceImportModel : public QObject
{
    Q_OBJECT

public:
    // Applies a preview as a new, active profile and returns its id; throws DomainError.
    using Apply = std::function<QUuid(const SpacePreview &)>;
    // What came of reading a file: the preview, or the sentence that says why there is none.
    using Outcome = std::variant<SpacePreview, QString>;

    SpaceImportModel(FilePicker &files, Apply apply, QObject *parent = nullptr);
    // Gives up the read still running and waits only for its current step.
    ~SpaceImportModel() override;

    // Forgets what was shown and starts reading and checking the file; the preview or the
    // sentence that says why not follows once the read is done. A later read replaces one still
    // running, which is given up.
    void read(const QString &path);
    // Shows what came of a read, as read() does once its file is checked; a read still running
    // is given up.
    void publish(Outcome outcome);
    // Shows the open panel; a chosen file is read.
    void choose();
    // Applies the preview shown, if any, and publishes the outcome.
    void apply();

    const std::optional<SpacePreview> &preview() const { return m_preview; }
    // The one sentence under the preview: an error, or the confirmation of an applied Space.
    const std::optional<QString> &message() const { return m_message; }
    bool failed() const { return m_failed; }
    bool applied() const { return m_applied; }
    bool isReading() const { return m_reading; }

Q_SIGNALS:
    void changed();

private:
    void giveUpRead();

    FilePicker &m_files;
    Apply m_apply;
    std::optional<SpacePreview> m_preview;
    std::optional<QString> m_message;
    bool m_failed = false;
    bool m_applied = false;
    bool m_reading = false;
    // Only the newest read publishes.
    quint64 m_generation = 0;
    // The reads run on threads of the model's own: a read waits for its pictures and for its
    // file, and must neither hold a thread others need nor wait behind them.
    QThreadPool m_reads;
    std::shared_ptr<Cancellation> m_running;
};
