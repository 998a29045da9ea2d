// Owns the desktop clipboard with the given formats, as another program would, for the
// clipboard tests:
//   clipboard-owner [--hang] FORMAT FILE [FORMAT FILE ...]
// Prints "owned" once it owns the clipboard; with --hang it then never answers anyone.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QStringList arguments = QGuiApplication::arguments().mid(1);
    const bool hang = arguments.removeAll(QStringLiteral("--hang")) > 0;
    auto *contents = new QMimeData;
    for (qsizetype index = 0; index + 1 < arguments.size(); index += 2) {
        QFile file(arguments.at(index + 1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(index + 1)));
            return 2;
        }
        contents->setData(arguments.at(index), file.readAll());
    }
    QGuiApplication::clipboard()->setMimeData(contents, QClipboard::Clipboard);
    std::puts("owned");
    std::fflush(stdout);
    if (hang) {
        for (;;) {
            ::pause();
        }
    }
    return QGuiApplication::exec();
}
