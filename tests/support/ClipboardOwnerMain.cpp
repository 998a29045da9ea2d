// Owns the desktop clipboard with the given formats, as another program would, for the
// clipboard tests:
//   clipboard-owner [--hang] FORMAT FILE [FORMAT FILE ...] [--then FORMAT FILE ...]
// Prints "owned" once it owns the clipboard; with --hang it then never answers anyone. With
// --then, the first time a reader asks which formats are offered it is told, and the clipboard
// is then taken again with the formats after --then: a copy made right after another, while a
// reader is between the formats and their bytes.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// Set once the clipboard is owned: only a reader's question counts, not one the owner's own
// toolkit asks while taking the clipboard.
bool armed = false;

// Formats and their contents from pairs of arguments; null when a file cannot be read.
QMimeData *contentsOf(const QStringList &arguments, QMimeData *contents)
{
    for (qsizetype index = 0; index + 1 < arguments.size(); index += 2) {
        QFile file(arguments.at(index + 1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(index + 1)));
            delete contents;
            return nullptr;
        }
        contents->setData(arguments.at(index), file.readAll());
    }
    return contents;
}

// The first copy, which hands the clipboard to the next one once its formats have been told.
class HandingOver : public QMimeData
{
public:
    explicit HandingOver(QStringList next)
        : m_next(std::move(next))
    {
    }

    QStringList formats() const override
    {
        if (armed && !m_handed) {
            m_handed = true;
            const QStringList next = m_next;
            QTimer::singleShot(0, qApp, [next] {
                if (QMimeData *contents = contentsOf(next, new QMimeData)) {
                    QGuiApplication::clipboard()->setMimeData(contents, QClipboard::Clipboard);
                }
            });
        }
        return QMimeData::formats();
    }

private:
    QStringList m_next;
    mutable bool m_handed = false;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QStringList arguments = QGuiApplication::arguments().mid(1);
    const bool hang = arguments.removeAll(QStringLiteral("--hang")) > 0;
    const qsizetype then = arguments.indexOf(QStringLiteral("--then"));
    QMimeData *contents = then < 0
        ? contentsOf(arguments, new QMimeData)
        : contentsOf(arguments.mid(0, then), new HandingOver(arguments.mid(then + 1)));
    if (!contents) {
        return 2;
    }
    QGuiApplication::clipboard()->setMimeData(contents, QClipboard::Clipboard);
    armed = true;
    std::puts("owned");
    std::fflush(stdout);
    if (hang) {
        for (;;) {
            ::pause();
        }
    }
    return QGuiApplication::exec();
}
