// The app volume controller in a process of its own, to be killed while it holds an app at a
// volume:
//   app-volume-holder RECOVERY_FILE PID VOLUME
// Takes the app PID under control and sets its volume; prints "held" once the server took it,
// and again each time it took the levels of streams the app added or ended since.
#include "platform/audio/SoundServerModule.h"
#include "services/audio/ApplicationAudio.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: app-volume-holder RECOVERY_FILE PID VOLUME\n", stderr);
        return 2;
    }
    const qint32 pid = arguments.at(2).toInt();
    const double volume = arguments.at(3).toDouble();
    const std::shared_ptr<SoundServer> server = SoundServerModule::shared(SoundServer::Mirror::streams);
    ApplicationAudio audio(server, arguments.at(1), qint32(::getpid()));
    qsizetype reported = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        audio.refresh();
        for (const AudioProcessEntry &entry : audio.processes()) {
            if (entry.pid == pid && !audio.volumes().contains(entry.id)) {
                audio.start(entry);
                audio.setVolume(entry.id, volume);
            }
        }
        const qsizetype streams = std::count_if(server->streams().cbegin(), server->streams().cend(),
                                                [pid](const SoundStream &stream) { return stream.pid == pid; });
        if (!audio.volumes().isEmpty() && audio.pendingWrites() == 0 && streams != reported) {
            reported = streams;
            std::puts("held");
            std::fflush(stdout);
        }
    });
    poll.start(50);
    return QCoreApplication::exec();
}
