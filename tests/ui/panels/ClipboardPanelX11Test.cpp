/*
 * Clicks and puts back clipboard entries on an X11 display and checks what a separate process
 * receives when it pastes. Three entries are recorded in a history store that writes to the system
 * pasteboard, then each is put back in turn: the text by a click that xdotool sends through the X
 * server, the file and the picture through the section's model. After each step xclip requests the
 * clipboard in a given format, and its output is compared byte for byte.
 */
#include "platform/clipboard/SystemPasteboard.h"
#include "services/clipboard/ClipboardPanelModel.h"
#include "services/clipboard/ClipboardStore.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/ClipboardList.h"
#include "ui/panels/sections/ClipboardPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// What another program pastes of one format of the clipboard. This process answers the request,
// so its event loop keeps running while xclip waits.
QByteArray pastedElsewhere(const QByteArray &target)
{
    // waitForFinished() would block the thread that has to answer xclip, so the wait goes through
    // qWaitFor, which keeps handling events. start() leaves the NotRunning state at once, so
    // seeing that state again means xclip ended or could not be started.
    QProcess reader;
    reader.start(u"xclip"_s,
                 { u"-o"_s, u"-selection"_s, u"clipboard"_s, u"-t"_s, QString::fromLatin1(target) });
    if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 10000)) {
        reader.kill();
        reader.waitForFinished();
        // Returned in place of the pasted bytes, so that the caller's failed comparison shows the
        // timeout instead of an empty value.
        return "(xclip did not finish)";
    }
    return reader.readAllStandardOutput();
}

QByteArray smallPng()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// The clipboard panel on a real X desktop (Xvfb with openbox): a click on a row, and each kind put
// back, reach another program that pastes.
class ClipboardPanelX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // xclip and xdotool talk to an X server. A failure here makes QtTest skip the test below.
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
    }

    void putsEntriesBackForOtherPrograms()
    {
        // Declared before the store, so that it is destroyed after it: the environment holds only
        // its address.
        SystemPasteboard pasteboard;
        TestStore test;
        test.environment.pasteboard = &pasteboard;
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        configuration.clipboardEnabled = true;
        store.setConfig(configuration);
        const QByteArray png = smallPng();
        ClipboardStore &history = store.clipboard();
        const ClipboardEntry picture = *history.record({ ClipboardEntry::Kind::image, QString(), png });
        const ClipboardEntry file
            = *history.record({ ClipboardEntry::Kind::file, u"/home/me/My Report.pdf"_s, std::nullopt });
        // Recorded last, so it is the newest entry and is expected in row 0 below.
        history.record({ ClipboardEntry::Kind::text, u"pasted from the history"_s, std::nullopt });

        store.add(u"clipboard"_s);
        const DockWidget widget = store.widgets().constLast();
        WidgetPanel panel(widget.id, store, widget);
        panel.resize(int(WidgetPanel::panelWidth), 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto &section = *qobject_cast<ClipboardPanel *>(panel.content());
        ClipboardList &list = *section.list();
        QCOMPARE(list.entry(0).value, u"pasted from the history"_s);
        // The click position comes from the row's rectangle, so the list has to be laid out first.
        QTRY_VERIFY(list.isVisible() && list.rowRect(0).height() > 0);

        // A real click, through the X server and the window manager.
        const QPoint at = list.viewport()->mapToGlobal(list.rowRect(0).center());
        QProcess xdotool;
        // --sync holds the click back until the pointer has arrived; button 1 is the left one.
        xdotool.start(u"xdotool"_s,
                      { u"mousemove"_s, u"--sync"_s, QString::number(at.x()), QString::number(at.y()),
                        u"click"_s, u"1"_s });
        QVERIFY(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(xdotool.exitCode(), 0);
        // The click arrives asynchronously. The macro evaluates its expression again on each try,
        // so every try starts a new xclip.
        QTRY_COMPARE_WITH_TIMEOUT(pastedElsewhere("UTF8_STRING"), "pasted from the history", 10000);

        section.model().use(file);
        QTRY_COMPARE_WITH_TIMEOUT(pastedElsewhere("text/uri-list"), "file:///home/me/My%20Report.pdf\r\n",
                                  10000);
        // Here the operation comes first and the address has no line end, unlike the CRLF in
        // text/uri-list.
        QCOMPARE(pastedElsewhere("x-special/gnome-copied-files"), "copy\nfile:///home/me/My%20Report.pdf");

        section.model().use(picture);
        // Compared with the recorded bytes, so a picture encoded anew could fail even with equal
        // pixels.
        QTRY_COMPARE_WITH_TIMEOUT(pastedElsewhere("image/png"), png, 10000);
    }
};

QTEST_MAIN(ClipboardPanelX11Test)
#include "ClipboardPanelX11Test.moc"
