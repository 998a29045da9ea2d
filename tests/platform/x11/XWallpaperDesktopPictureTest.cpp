/*
 * Sets solid-colour pictures through XWallpaperDesktopPicture and reads one pixel back from the
 * middle of the primary screen. picture() makes the file, failure() runs the setter to its end and
 * gives its error as text, and shown() reads the colour. The tests share the screen and run in the
 * order they are declared: the last one expects the blue that the one before it left.
 */
#include "platform/x11/XWallpaperDesktopPicture.h"

#include "model/common/DomainError.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// The X11 desktop picture set with xwallpaper on a virtual X server, read back from what the
// root window shows.
class XWallpaperDesktopPictureTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // One flat colour, so the pixel read back is the same however the picture is scaled or
    // cropped. The format follows the name's suffix; PNG keeps the colour exact.
    QString picture(const QString &name, const QColor &color)
    {
        const QString path = m_folder.filePath(name);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        image.save(path);
        return path;
    }

    static QColor shown()
    {
        // Window 0 means the screen itself rather than a window, and a single pixel in its middle
        // is enough for a flat picture.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, screen.center().x(), screen.center().y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    }

    // The refusal's sentence, empty when the picture was set. The exception is caught inside a
    // coroutine: one that leaves a task waited for would never end the wait.
    static QCoro::Task<QString> attempt(XWallpaperDesktopPicture &setter, QString path, QString output)
    {
        try {
            // The path and output are the coroutine's own copies, so they outlive a suspension
            // here. The setter is only referred to and must live until the task ends.
            co_await setter.set(path, output);
        } catch (const DomainError &error) {
            co_return error.message();
        }
        co_return QString();
    }

    static QString failure(XWallpaperDesktopPicture &setter, const QString &path, const QString &output)
    {
        // Runs an event loop until the task is done, so the setter and the arguments stay alive
        // throughout.
        return QCoro::waitFor(attempt(setter, path, output));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on an X server");
        QVERIFY2(!QStandardPaths::findExecutable(u"xwallpaper"_s).isEmpty(), "xwallpaper is needed");
    }

    void arguments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("arguments");
        // An empty output means every display, so no output option is passed.
        QTest::newRow("every display") << "/p/a.png"
                                       << "" << QStringList { "--zoom", "/p/a.png" };
        QTest::newRow("one output") << "/p/a.png"
                                    << "HDMI-1" << QStringList { "--output", "HDMI-1", "--zoom", "/p/a.png" };
        // A leading dash would make the tool take the path for an option; "./" in front names the
        // same file without one.
        QTest::newRow("a path like an option stays a path") << "--daemon"
                                                            << "" << QStringList { "--zoom", "./--daemon" };
    }

    void arguments()
    {
        QFETCH(QString, path);
        QFETCH(QString, output);
        QFETCH(QStringList, arguments);
        // The lists must match in order as well as content.
        QCOMPARE(XWallpaperDesktopPicture::arguments(path, output), arguments);
    }

    void changesTheRootPicture()
    {
        XWallpaperDesktopPicture setter;
        QVERIFY(setter.setsEachDisplay());
        const QString noError = failure(setter, picture(u"red.png"_s, Qt::red), QString());
        QVERIFY2(noError.isEmpty(), qPrintable(noError));
        // Retried, since the new picture may reach the screen a little after the setter is done.
        QTRY_COMPARE(shown(), QColor(Qt::red));

        // The output named is the one shown() reads from. Blue follows red, so the picture set
        // before cannot pass for this one.
        const QString output = QGuiApplication::primaryScreen()->name();
        const QString alsoNoError = failure(setter, picture(u"blue.png"_s, Qt::blue), output);
        QVERIFY2(alsoNoError.isEmpty(), qPrintable(alsoNoError));
        QTRY_COMPARE(shown(), QColor(Qt::blue));
    }

    // Needs changesTheRootPicture() to have run first, as the last check looks for its blue.
    void refusalsAreErrors()
    {
        XWallpaperDesktopPicture setter;
        const QString text = m_folder.filePath(u"notes.txt"_s);
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        // Writes the buffered text out before the tool opens the file, so it is refused for its
        // content, not for being missing.
        file.close();
        // The tool's own words stay in the log.
        QCOMPARE(failure(setter, text, QString()),
                 u"The desktop picture could not be set. xwallpaper reported an error."_s);
        // The picture before stays.
        QCOMPARE(shown(), QColor(Qt::blue));
    }
};

// Unlike a guiless main, this one creates the GUI application that QScreen and its grabs need.
QTEST_MAIN(XWallpaperDesktopPictureTest)
#include "XWallpaperDesktopPictureTest.moc"
