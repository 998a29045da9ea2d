// A media player on the session bus for looking at now playing by hand and for the benchmarks:
// it plays a first track and takes lines on its standard input:
//   track TITLE|ARTIST|ALBUM|SECONDS   a new track
//   status Playing|Paused|Stopped
//   position SECONDS
//   quit
// Each line is announced with PropertiesChanged, as is each command it receives (play/pause
// switches the status, next and previous step through numbered tracks). Commands are written
// to standard output, one a line.
// Usage: fake-mpris-player [NAME] [STATUS]

#include "support/FakeMprisPlayer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const QStringList everything { QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata"),
                               QStringLiteral("Position") };

void play(FakeMprisPlayer &player, int number)
{
    player.setTrack(QStringLiteral("Track %1").arg(number), QStringLiteral("The Fakes"),
                    QStringLiteral("Loopback"), 215'000'000, QString(),
                    QStringLiteral("/track/%1").arg(number));
    player.position = 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    FakeMprisPlayer player(arguments.value(1, QStringLiteral("halvornfake")),
                           arguments.value(2, QStringLiteral("Playing")));
    if (!player.isRegistered()) {
        std::fprintf(stderr, "fake-mpris-player: no session bus, or the name is taken\n");
        return 1;
    }
    int number = 1;
    play(player, number);

    QTextStream out(stdout);
    QObject::connect(&player, &FakeMprisPlayer::called, &player, [&](const QString &call) {
        if (call == QStringLiteral("Next")) {
            play(player, ++number);
        } else if (call == QStringLiteral("Previous")) {
            play(player, number = std::max(1, number - 1));
        }
        player.announce(everything);
        out << call << Qt::endl;
    });

    QByteArray pending;
    const auto obey = [&](const QString &line) {
        const QString command = line.section(u' ', 0, 0);
        const QString value = line.section(u' ', 1);
        if (command == QStringLiteral("quit")) {
            application.quit();
            return;
        }
        if (command == QStringLiteral("track")) {
            const QStringList parts = value.split(u'|');
            player.setTrack(parts.value(0), parts.value(1), parts.value(2),
                            qint64(parts.value(3).toDouble() * 1'000'000));
            player.position = 0;
        } else if (command == QStringLiteral("status")) {
            player.status = value;
        } else if (command == QStringLiteral("position")) {
            player.position = qint64(value.toDouble() * 1'000'000);
        } else {
            return;
        }
        player.announce(everything);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &player, [&] {
        char buffer[4096];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (size <= 0) {
            // The input closed: the player keeps playing until it is ended.
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, size);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            obey(QString::fromUtf8(pending.left(end)).trimmed());
            pending.remove(0, end + 1);
        }
    });
    return application.exec();
}
