// Windows that look to the desktop's accessibility bus like Zoom's meeting toolbar, for the tests
// and benchmarks that read it. Prints "ready" once its windows show.
//
//   zoom-toolbar-fixture [--case meeting|two-mutes|ignored|eleven|deep|large]
//
// meeting: a toolbar of "Mute", "Stop Video" (a toggle), "Share Screen" and "Leave" beside the
// texts "Participants (4)" and "Meeting duration: 12:45"; pressing "Mute" turns it into
// "Unmute" and back. two-mutes: the same with a second "Mute". ignored: the meeting with a
// disabled "Mute" button and a "Mute" that is only a label besides. eleven: ten windows with a
// lone "Mute" button, then the meeting's. deep: the meeting's toolbar behind 700 labels in
// breadth-first order. large: the meeting's toolbar first, then labels up to 600 elements.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

QWidget *toolbar(QWidget *parent, bool twoMutes)
{
    auto *bar = new QWidget(parent);
    auto *row = new QHBoxLayout(bar);
    auto *mute = new QPushButton(QStringLiteral("Mute"), bar);
    QObject::connect(mute, &QPushButton::clicked, mute, [mute] {
        mute->setText(mute->text() == QLatin1String("Mute") ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
    });
    row->addWidget(mute);
    if (twoMutes) {
        row->addWidget(new QPushButton(QStringLiteral("Mute"), bar));
    }
    auto *video = new QPushButton(QStringLiteral("Stop Video"), bar);
    video->setCheckable(true);
    row->addWidget(video);
    row->addWidget(new QPushButton(QStringLiteral("Share Screen"), bar));
    row->addWidget(new QPushButton(QStringLiteral("Leave"), bar));
    row->addWidget(new QLabel(QStringLiteral("Participants (4)"), bar));
    row->addWidget(new QLabel(QStringLiteral("Meeting duration: 12:45"), bar));
    return bar;
}

// Labels in a container of their own.
QWidget *filler(QWidget *parent, int count)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    for (int i = 0; i < count; ++i) {
        auto *label = new QLabel(QStringLiteral("Line %1").arg(i), box);
        label->setMaximumHeight(1);
        column->addWidget(label);
    }
    return box;
}

// A main window, as Zoom's are: a frame to the accessibility bus. Its content goes into the
// layout of its central widget.
QWidget *window(const QString &title)
{
    auto *shown = new QMainWindow;
    shown->setWindowTitle(title);
    auto *content = new QWidget(shown);
    new QVBoxLayout(content);
    shown->setCentralWidget(content);
    return content;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--case"));
    const QString which = at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QStringLiteral("meeting");

    QList<QWidget *> windows;
    if (which == QLatin1String("eleven")) {
        for (int i = 0; i < 10; ++i) {
            QWidget *other = window(QStringLiteral("Zoom %1").arg(i));
            other->layout()->addWidget(new QPushButton(QStringLiteral("Mute"), other));
            windows.append(other);
        }
    }
    QWidget *meeting = window(QStringLiteral("Zoom Meeting"));
    if (which == QLatin1String("deep")) {
        meeting->layout()->addWidget(filler(meeting, 700));
    }
    meeting->layout()->addWidget(toolbar(meeting, which == QLatin1String("two-mutes")));
    if (which == QLatin1String("ignored")) {
        auto *off = new QPushButton(QStringLiteral("Mute"), meeting);
        off->setEnabled(false);
        meeting->layout()->addWidget(off);
        meeting->layout()->addWidget(new QLabel(QStringLiteral("Mute"), meeting));
    }
    if (which == QLatin1String("large")) {
        // The window, its central widget, the toolbar and its seven, the filler: 589 labels make
        // 600.
        meeting->layout()->addWidget(filler(meeting, 589));
    }
    windows.append(meeting);
    for (QWidget *content : windows) {
        content->window()->resize(480, 120);
        content->window()->show();
    }
    QTimer::singleShot(0, &app, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
