/*
 * Turns a widget into a PNG in three stages: draw it offscreen, encode it in memory, write it to
 * the folder. A stage that fails ends the call with a line naming the picture, so a caller drawing
 * many can carry on with the next.
 */
#include "ui/diagnostics/Diagnostics.h"

#include "model/common/AtomicFile.h"
#include "model/diagnostics/WriteFailure.h"
#include "ui/diagnostics/OffscreenCapture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

using namespace std::chrono_literals;

namespace Diagnostics {

QString render(QWidget &view, const QString &name, double width, double height, const QString &folder,
               ColorScheme scheme)
{
    const QString failed = QStringLiteral("FAILED: ") + name;
    // Without a folder the picture would land wherever the process happens to run.
    if (folder.isEmpty()) {
        return failed + QStringLiteral(": There is no private folder to write the picture into.");
    }
    const QImage picture = captureOffscreen(view, width, height, 1, scheme, 200ms, true);
    if (picture.isNull()) {
        return failed;
    }
    // Encoded in memory first, so a picture that cannot be encoded leaves the folder untouched and
    // the write gets finished bytes.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG") || png.isEmpty()) {
        return failed;
    }
    const QString file = name + QStringLiteral(".png");
    try {
        AtomicFile::write(QDir(folder).filePath(file), png);
    } catch (const PosixError &error) {
        return failed + QStringLiteral(": The picture could not be written because ")
            + WriteFailure::because(error.code()) + u'.';
    }
    return file;
}

} // namespace Diagnostics
