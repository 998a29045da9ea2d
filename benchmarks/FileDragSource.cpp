// Another program's window that drags a file as a file manager does, for the benchmark scripts
// that drop a file on a window of the dock. Pressed with the first button, it starts a drag of
// the file offering a copy, a move and a link; once the target answers that it would take it,
// the button is let go with xdotool, so the drop never races the target's answer. Without an
// answer within 20 s it lets go all the same. Prints the action the drop took ("copy", "move",
// "link" or "none") and ends 10 s later: the target asks for the dragged data after the drop,
// and a source gone by then holds it until its wait runs out.
// Usage: file_drag_source FILE
#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace {

class Source : public QWidget
{
public:
    explicit Source(QString file)
        : m_file(std::move(file))
    {
        setWindowTitle(QStringLiteral("Drag Source"));
        resize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setUrls({ QUrl::fromLocalFile(m_file) });
        drag->setMimeData(mime);
        // Shared with the handlers: the timer can still fire after this press has returned, until
        // the drag that owns it is deleted.
        struct Progress
        {
            Qt::DropAction offered = Qt::IgnoreAction;
            QElapsedTimer waited;
            int nudge = 1;
        };
        const auto progress = std::make_shared<Progress>();
        connect(drag, &QDrag::actionChanged, this,
                [progress](Qt::DropAction action) { progress->offered = action; });
        progress->waited.start();
        auto *release = new QTimer(drag);
        connect(release, &QTimer::timeout, this, [release, progress] {
            if (progress->offered != Qt::IgnoreAction || progress->waited.hasExpired(20000)) {
                release->stop();
                QProcess::startDetached(QStringLiteral("xdotool"), { QStringLiteral("mouseup"), QStringLiteral("1") });
                return;
            }
            // A target is told of a drag on the pointer's next motion.
            if (progress->waited.elapsed() / 50 % 10 == 0) {
                progress->nudge = -progress->nudge;
                QProcess::startDetached(QStringLiteral("xdotool"),
                                        { QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                                          QString::number(progress->nudge), QStringLiteral("0") });
            }
        });
        release->start(50);
        const Qt::DropAction taken = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        const char *name = taken == Qt::CopyAction ? "copy"
            : taken == Qt::MoveAction              ? "move"
            : taken == Qt::LinkAction              ? "link"
                                                   : "none";
        std::printf("%s\n", name);
        std::fflush(stdout);
        QTimer::singleShot(10000, qApp, &QCoreApplication::quit);
    }

private:
    QString m_file;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: file_drag_source FILE\n");
        return 2;
    }
    Source source(QString::fromLocal8Bit(argv[1]));
    source.show();
    return application.exec();
}
