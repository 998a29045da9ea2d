/*
 * Drives the app volume panel with clicks and slider moves and checks what it shows against the
 * controller and an in-memory sound server. Each test calls open(), which builds server,
 * controller and panel in that order; the test then changes streams or state on the server, or
 * presses controls, and reads the result from the rows, the panel's labels or the controller.
 * Checks that must hold at once use QCOMPARE, while the QTRY forms let the event loop run until
 * layout or queued work has caught up. cleanup() takes the panel down before the controller it
 * refers to, after every test and every data row.
 */
#include "services/audio/ApplicationAudio.h"
#include "support/InkColumns.h"
#include "support/MemorySoundServer.h"
#include "ui/audio/AppVolumeRow.h"
#include "ui/audio/ApplicationAudioPanel.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The panel's width less a margin on both sides, cut to whole points because widget sizes are
// integers.
constexpr int contentWidth = int(WidgetPanel::panelWidth - 2 * WidgetPanel::margin);

// A stream that is not muted and has both channels at the normal level. The index fills the first
// two fields, so it has to differ between streams of one list.
SoundStream playing(quint32 index, qint32 pid, const QString &name)
{
    return SoundStream { index, index, pid, name, false, { SoundServer::normalVolume, SoundServer::normalVolume } };
}

} // namespace

// The app volume panel offscreen over a controller on a sound server in memory.
class ApplicationAudioPanelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Shared with the controller, so a test can go on changing streams and state behind its back.
    std::shared_ptr<MemorySoundServer> m_server;
    std::unique_ptr<ApplicationAudio> m_audio;
    // Declared after the controller so that it is also destroyed first: the panel is built on a
    // reference to *m_audio.
    std::unique_ptr<ApplicationAudioPanel> m_panel;

    // The panel over apps named `names`, shown at the panel's width.
    ApplicationAudioPanel &open(const QStringList &names, SoundServer::State state = SoundServer::State::ready)
    {
        QList<SoundStream> streams;
        for (const QString &name : names) {
            // Indices start at 1 and the pid follows from them: the fourth name gets index 4 and
            // pid 1'000'000'004, the pair sizesTheListByItsRows() uses to bring "Delta" back.
            const auto index = quint32(streams.size() + 1);
            // This process's own pid stands for every app, so each is a live process.
            streams.append(playing(index, qint32(index) + 1'000'000'000, name));
        }
        // Streams and state are set before the controller exists, so it meets the server as the
        // test wants it from the start.
        m_server = std::make_shared<MemorySoundServer>();
        m_server->setStreams(streams);
        m_server->setState(state);
        // Replacing the controller here relies on m_panel being empty, as cleanup() leaves it; a
        // panel from an earlier open() would be left with a dangling reference. The recovery file
        // lives in the temporary folder, away from the user's own.
        m_audio = std::make_unique<ApplicationAudio>(m_server, m_folder.filePath(u"recovery.json"_s), 1,
                                                     m_folder.path());
        m_panel = std::make_unique<ApplicationAudioPanel>(*m_audio, nullptr);
        m_panel->setFixedWidth(contentWidth);
        m_panel->show();
        // Rows added to a shown layout appear once the event loop runs.
        QTest::qWait(0);
        // Only after the wait do the new rows count in the size hint this uses.
        m_panel->adjustSize();
        return *m_panel;
    }

    // Gives the first row with that app name, or null when none is listed. Callers use the result
    // unchecked, so they must ask for a name they opened. They ask again after pressing Enable or
    // Stop instead of trusting an older pointer to outlive the change.
    AppVolumeRow *row(const QString &name) const
    {
        for (AppVolumeRow *candidate : m_panel->rows()) {
            if (candidate->process().name == name) {
                return candidate;
            }
        }
        return nullptr;
    }

    // Paints the panel at its full preferred height into an image. At scale 2 the image has twice
    // the pixels each way, and its device pixel ratio keeps the painting in the same logical
    // coordinates. DrawChildren alone leaves out the panel's own background, which is why the
    // image is filled with the canvas colour first.
    QImage render(ColorScheme scheme, qreal scale)
    {
        m_panel->setPalette(Theme::palette(scheme));
        m_panel->resize(contentWidth, m_panel->sizeHint().height());
        QImage image(m_panel->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(ThemeColor::canvas().resolve(scheme));
        m_panel->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }

private Q_SLOTS:
    void cleanup()
    {
        m_panel.reset();
        m_audio.reset();
    }

    void showsTheEmptyListAndNoError()
    {
        ApplicationAudioPanel &panel = open({});
        QVERIFY(panel.emptyLabel()->isVisible());
        QCOMPARE(panel.emptyLabel()->text(), u"No apps are playing audio. Start playback, then refresh."_s);
        QCOMPARE(panel.listHeight(), 0);
        QVERIFY(!panel.list()->isVisible());
        QVERIFY(panel.refreshButton()->isVisible());
        QVERIFY(panel.restoreButton()->isVisible());
        QVERIFY(!panel.errorLabel()->isVisible());
        // Restore All Playback with nothing controlled still asks, and the answer is no message.
        panel.restoreButton()->click();
        QCOMPARE(m_audio->error(), QString());
    }

    void sizesTheListByItsRows()
    {
        ApplicationAudioPanel &panel = open({ u"Alpha"_s, u"Beta"_s, u"Gamma"_s, u"Delta"_s });
        // Opens with four apps and drops the last, so the refresh has to remove a row and not just
        // add some.
        m_server->setStreams(m_server->streams().mid(0, 3));
        panel.refreshButton()->click();
        QCOMPARE(panel.rows().size(), 3);
        // Three rows without controls come to 162 points, 54 a row on average.
        QCOMPARE(panel.listHeight(), 162);
        // The wanted height is known at once; the widget takes it only when the layout has run,
        // hence the wait.
        QTRY_COMPARE(panel.list()->height(), 162);
        for (AppVolumeRow *each : panel.rows()) {
            QCOMPARE(each->controlButton()->text(), u"Enable"_s);
            QVERIFY(!each->slider()->isVisible());
        }
        QVERIFY(!panel.list()->verticalScrollBar()->isVisible());

        // Two controlled and two not: 288 points, so the list stops at 280 and scrolls.
        m_server->setStreams(QList<SoundStream>(m_server->streams()) << playing(4, 1'000'000'004, u"Delta"_s));
        panel.refreshButton()->click();
        row(u"Alpha"_s)->controlButton()->click();
        row(u"Beta"_s)->controlButton()->click();
        QCOMPARE(panel.listHeight(), 280);
        QTRY_COMPARE(panel.list()->height(), 280);
        // 288 points of rows in a list of 280 leave 8 out of view, so the scroll bar needs a range
        // above zero.
        QTRY_VERIFY(panel.list()->verticalScrollBar()->maximum() > 0);
    }

    void enablingShowsTheControls()
    {
        open({ u"Player"_s });
        AppVolumeRow *player = row(u"Player"_s);
        QCOMPARE(player->controlButton()->accessibleName(), u"Enable volume for Player"_s);
        player->controlButton()->click();
        player = row(u"Player"_s);
        QCOMPARE(player->controlButton()->text(), u"Stop"_s);
        QCOMPARE(player->controlButton()->accessibleName(), u"Stop controlling Player"_s);
        QTRY_VERIFY(player->slider()->isVisible());
        // A newly controlled app starts at full volume, the slider's upper end.
        QCOMPARE(player->slider()->value(), player->slider()->maximum());
        QCOMPARE(player->percentLabel()->text(), u"100%"_s);
        QCOMPARE(player->slider()->accessibleName(), u"Player volume"_s);

        // The slider sets the volume as it moves.
        player->slider()->setValue(250);
        // The slider counts in thousandths: 250 becomes a volume of 0.25. The controller holds it
        // as soon as setValue() returns, with no event loop in between.
        QCOMPARE(m_audio->volumes().value(player->process().id), 0.25);
        QCOMPARE(player->percentLabel()->text(), u"25%"_s);

        // Muted: the slashed speaker, "Unmute", 0%; pressed, the volume comes back.
        player->muteButton()->click();
        QCOMPARE(player->muteButton()->symbol(), u"speaker.slash.fill"_s);
        QCOMPARE(player->muteButton()->toolTip(), u"Unmute"_s);
        QCOMPARE(player->muteButton()->accessibleName(), u"Unmute Player"_s);
        // Muting shows 0% but does not forget the 25% set before, which the second press brings
        // back.
        QCOMPARE(player->percentLabel()->text(), u"0%"_s);
        player->muteButton()->click();
        QCOMPARE(player->muteButton()->symbol(), u"speaker.wave.2.fill"_s);
        QCOMPARE(player->muteButton()->toolTip(), u"Mute"_s);
        QCOMPARE(player->percentLabel()->text(), u"25%"_s);

        player->controlButton()->click();
        QTRY_COMPARE(row(u"Player"_s)->controlButton()->text(), u"Enable"_s);
        // An app that is no longer controlled leaves no entry behind in the volumes.
        QVERIFY(m_audio->volumes().isEmpty());
    }

    // What another mixer sets on the app's stream shows in its row at once.
    void showsWhatAnotherMixerSet_data()
    {
        QTest::addColumn<quint32>("level");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("mute");
        // With a normal level of 65536, 70% is 45875.2, stored as 45875. Read back that is
        // 0.699997, which would show as 69% if it were cut straight away, so this row fails if the
        // step through whole levels costs a percent.
        QTest::newRow("lower level") << quint32(45875) << false << u"70%"_s << u"Mute"_s;
        // Muted from outside, the row keeps the percentage of the stream's level and only the
        // button turns to "Unmute"; the panel's own mute shows 0% instead.
        QTest::newRow("muted") << SoundServer::normalVolume / 4 << true << u"25%"_s << u"Unmute"_s;
    }
    void showsWhatAnotherMixerSet()
    {
        QFETCH(quint32, level);
        QFETCH(bool, muted);
        QFETCH(QString, percent);
        QFETCH(QString, mute);
        open({ u"Player"_s });
        row(u"Player"_s)->controlButton()->click();
        AppVolumeRow *player = row(u"Player"_s);
        player->slider()->setValue(390);
        // 0.39 of 65536 is 25559.04, so both channels of stream 1 must arrive at 25559. The
        // parentheses make a list of two equal values; braces would make one of 2 and 25559.
        QTRY_COMPARE(m_server->volumeOf(1), QList<quint32>(2, 25559));
        // The panel's own writes must be finished first, or one still on its way could mix with
        // the outside change below.
        QTRY_COMPARE(m_audio->pendingWrites(), 0);
        QList<SoundStream> streams = m_server->streams();
        streams.first().volume = { level, level };
        streams.first().muted = muted;
        m_server->setStreams(streams);
        // Read through the pointer fetched before the change and without waiting: the existing row
        // has to update in place, at once.
        QCOMPARE(player->percentLabel()->text(), percent);
        QCOMPARE(player->muteButton()->toolTip(), mute);
    }

    // A shown panel keeps the connection to the sound server: a lost one is tried again.
    void keepsTheServerConnectedWhileShown()
    {
        open({ u"Player"_s });
        QCOMPARE(m_server->kept(), 1);
        m_panel->hide();
        QCOMPARE(m_server->kept(), 0);
        m_panel->show();
        QCOMPARE(m_server->kept(), 1);
        // Destroyed while still shown, the panel must let go of the connection just as hiding
        // does. The later reset in cleanup() then finds an empty pointer and does nothing.
        m_panel.reset();
        QCOMPARE(m_server->kept(), 0);
    }

    void cutsPercentagesTowardsZero_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("shown");
        // 99.6 is cut to 99, and 9.99 in the next row to 9, so 100% appears only for the full
        // volume.
        QTest::newRow("nearly all") << 0.996 << u"99%"_s;
        QTest::newRow("nearly a tenth") << 0.0999 << u"9%"_s;
        QTest::newRow("half") << 0.5 << u"50%"_s;
        QTest::newRow("all") << 1.0 << u"100%"_s;
        QTest::newRow("none") << 0.0 << u"0%"_s;
    }
    void cutsPercentagesTowardsZero()
    {
        QFETCH(double, volume);
        QFETCH(QString, shown);
        QCOMPARE(AppVolumeRow::percent(volume), shown);
    }

    void keepsTheButtonOfALongName()
    {
        const QString name = u"A player with a name far too long for one line of the panel, <b>as written</b>"_s;
        ApplicationAudioPanel &panel = open({ name });
        AppVolumeRow *player = row(name);
        player->controlButton()->click();
        player = row(name);
        QTRY_VERIFY(player->isVisible());
        QVERIFY(player->nameLabel()->text() != name);
        // The name is shortened in the text itself, and the plain text format keeps "<b>" from
        // being read as markup.
        QVERIFY(player->nameLabel()->text().endsWith(u"…"_s));
        QCOMPARE(player->nameLabel()->textFormat(), Qt::PlainText);
        QVERIFY(player->nameLabel()->toolTip().isEmpty());
        const QRect button = player->controlButton()->geometry();
        // The button stays whole at the row's trailing edge with at least 10 points to spare, and
        // the name ends before it; the one point allowed in its width below takes up rounding.
        QVERIFY(button.right() <= player->width() - 10);
        QVERIFY(button.width() >= player->controlButton()->sizeHint().width() - 1);
        QVERIFY(player->nameLabel()->geometry().right() < button.left());
        Q_UNUSED(panel);
    }

    // The name and the percentage in the body text, regular, the percentage's digits of one width;
    // the mute button a standard push button, as "Enable" and "Stop" are.
    void drawsTheRowInItsFontsAndControls()
    {
        open({ u"Player"_s });
        row(u"Player"_s)->controlButton()->click();
        AppVolumeRow *player = row(u"Player"_s);
        using namespace Theme;
        QCOMPARE(player->nameLabel()->font(), textFont(TextSize::body, TextWeight::regular, TextFace::standard));
        QLabel *percent = player->percentLabel();
        QCOMPARE(percent->font(), textFont(TextSize::body, TextWeight::regular, TextFace::standard));
        QCOMPARE(percent->width(), 38);
        // The face's own 1 is narrower than its 8; set at the trailing edge, "81%" starts where
        // "88%" does.
        const QFontMetricsF metrics(percent->font());
        // Makes sure the comparison means something: in a font whose digits already had one width,
        // the two starts would agree anyway.
        QVERIFY(metrics.horizontalAdvance(u"1"_s) < metrics.horizontalAdvance(u"8"_s));
        percent->setText(u"81%"_s);
        const int start = inkColumns(*percent).first;
        // A negative column would mean no ink was found, and two blank labels would compare equal.
        QVERIFY(start >= 0);
        percent->setText(u"88%"_s);
        QCOMPARE(inkColumns(*percent).first, start);
        QVERIFY(qobject_cast<QPushButton *>(static_cast<QAbstractButton *>(player->muteButton())));
    }

    void showsTheControllersMessage()
    {
        ApplicationAudioPanel &panel = open({ u"One"_s });
        for (int i = 0; i < 9; ++i) {
            // Adds one stream a turn to those already there. The nine share a name but not a pid,
            // which with "One" makes ten separate processes.
            m_server->setStreams(QList<SoundStream>(m_server->streams()) << playing(quint32(i + 10), 1'000'000'100 + i, u"more"_s));
        }
        panel.refreshButton()->click();
        // A copy, so the loop is not disturbed if starting an app changes the controller's own
        // list.
        const QList<AudioProcessEntry> listed = m_audio->processes();
        for (const AudioProcessEntry &entry : listed) {
            m_audio->start(entry);
        }
        QCOMPARE(m_audio->error(), ApplicationAudio::limitMessage());
        QVERIFY(panel.errorLabel()->isVisible());
        QCOMPARE(panel.errorLabel()->text(), ApplicationAudio::limitMessage());
        panel.restoreButton()->click();
        QTRY_VERIFY(!panel.errorLabel()->isVisible());
    }

    // No server in this run: one is needed. One that answered and went: it is being reconnected.
    void saysWhatIsMissingWithoutASoundServer_data()
    {
        QTest::addColumn<bool>("answeredFirst");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("none in this run")
            << false << u"App Volume needs a PulseAudio or PipeWire sound server."_s;
        QTest::newRow("an outage") << true << u"App Volume lost the sound server and is reconnecting to it."_s;
    }
    void saysWhatIsMissingWithoutASoundServer()
    {
        QFETCH(bool, answeredFirst);
        QFETCH(QString, sentence);
        // For the run without a server the controller is built on one that has already failed, so
        // it never sees it ready; in the outage it does, and the state change below is the loss.
        ApplicationAudioPanel &panel
            = open({ u"One"_s }, answeredFirst ? SoundServer::State::ready : SoundServer::State::failed);
        m_server->setState(SoundServer::State::failed);
        QTRY_VERIFY(panel.gateLabel()->isVisible());
        QCOMPARE(panel.gateLabel()->text(), sentence);
        QVERIFY(!panel.refreshButton()->isVisible());
        // Taking an app under control meanwhile says the same.
        m_audio->start(AudioProcessEntry { .id = 1, .name = u"One"_s });
        QCOMPARE(m_audio->error(), sentence);
        // Once the server is ready again the normal controls must return by themselves, with
        // nothing pressed.
        m_server->setState(SoundServer::State::ready, 2);
        QTRY_VERIFY(panel.refreshButton()->isVisible());
    }

    void rendersInBothSchemesAndScales_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("light 1x") << ColorScheme::light << 1.0;
        QTest::newRow("dark 1x") << ColorScheme::dark << 1.0;
        QTest::newRow("light 2x") << ColorScheme::light << 2.0;
        QTest::newRow("dark 2x") << ColorScheme::dark << 2.0;
    }
    void rendersInBothSchemesAndScales()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(qreal, scale);
        open({ u"Firefox"_s, u"Music Player"_s, u"Zoom"_s });
        row(u"Music Player"_s)->controlButton()->click();
        m_audio->setVolume(row(u"Music Player"_s)->process().id, 0.62);
        // Waits for the slider so that the picture includes a controlled row next to plain ones.
        QTRY_VERIFY(row(u"Music Player"_s)->slider()->isVisible());
        const QImage image = render(scheme, scale);
        QCOMPARE(image.width(), int(contentWidth * scale));
        // The rows' fill differs from the canvas in both schemes.
        const QColor canvas = ThemeColor::canvas().resolve(scheme);
        AppVolumeRow *first = row(u"Firefox"_s);
        // A point just inside the row's left edge at half its height, in the panel's coordinates.
        // pixelColor() counts device pixels, so the point is multiplied by the scale: (4, 30) is
        // read at (8, 60) at 2x.
        const QPoint inside = first->mapTo(m_panel.get(), QPoint(4, first->height() / 2));
        QVERIFY(image.pixelColor(inside * scale) != canvas);
        const QString out = qEnvironmentVariable("HALVORN_SNAPSHOT_DIR");
        // Pictures are written only when the variable names a folder, one per data row, such as
        // app-volume-dark-2x.png.
        if (!out.isEmpty()) {
            QVERIFY(image.save(QDir(out).filePath(u"app-volume-%1-%2x.png"_s.arg(
                scheme == ColorScheme::dark ? u"dark"_s : u"light"_s, QString::number(scale)))));
        }
    }
};

// The moc output is included after this because the class with Q_OBJECT is declared in a source
// file, not a header.
QTEST_MAIN(ApplicationAudioPanelTest)
#include "ApplicationAudioPanelTest.moc"
