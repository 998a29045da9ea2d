#include "services/audio/ApplicationAudio.h"
#include "support/TestStore.h"
#include "support/PrivatePulseServer.h"
#include "support/XPointer.h"
#include "ui/audio/AppVolumeRow.h"
#include "ui/audio/ApplicationAudioPanel.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

// The App Volume widget's panel on a virtual X server with a window manager and a PulseAudio
// server of the test's own, used with the pointer as a new user would, every level read back
// with pactl.
class ApplicationAudioX11Test : public QObject
{
    Q_OBJECT

    PrivatePulseServer m_pulse;

    QList<quint32> levels(qint64 pid) const { return m_pulse.volumesOf(pid).value(0); }

    static AppVolumeRow *rowNamed(const ApplicationAudioPanel &panel, const QString &name)
    {
        for (AppVolumeRow *row : panel.rows()) {
            if (row->process().name == name && row->isVisible()) {
                return row;
            }
        }
        return nullptr;
    }

    static QString controlText(const ApplicationAudioPanel &panel, const QString &name)
    {
        const AppVolumeRow *row = rowNamed(panel, name);
        return row ? row->controlButton()->text() : QString();
    }


private Q_SLOTS:
    void initTestCase()
    {
        if (!m_pulse.available()) {
            QSKIP("needs pulseaudio and pactl");
        }
        QVERIFY(m_pulse.start());
    }

    void enableAndASliderDragSetTheAppsLevels()
    {
        QProcess *player = m_pulse.play(u"Music Player"_s);
        const qint64 pid = player->processId();
        QTRY_COMPARE_WITH_TIMEOUT(levels(pid), QList<quint32>({ 65536, 65536 }), 20000);

        // The widget's panel in its window, as a click on the dock opens it.
        TestStore t;
        AppStore &store = t.create();
        store.add(u"appVolume"_s);
        WidgetPanelWindow window(store, store.widgets().constLast());
        window.present(QPoint(800, 450), false, true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto &panel = *qobject_cast<ApplicationAudioPanel *>(window.panel().content());
        QTRY_VERIFY_WITH_TIMEOUT(panel.refreshButton()->isVisible(), 20000);

        // The list is read when the panel opens; the player may have come later, so ask again.
        QTRY_VERIFY_WITH_TIMEOUT(rowNamed(panel, u"Music Player"_s) || (XPointer::click(*panel.refreshButton()), false),
                                 20000);
        // The window grows to the list once it is read; a click sent before lands where the button was.
        QString moving;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (moving = XPointer::notStill(*rowNamed(panel, u"Music Player"_s)->controlButton())).isEmpty(),
            qPrintable(moving), 20000);
        XPointer::click(*rowNamed(panel, u"Music Player"_s)->controlButton());
        QTRY_COMPARE_WITH_TIMEOUT(controlText(panel, u"Music Player"_s), u"Stop"_s, 20000);
        AppVolumeRow *row = rowNamed(panel, u"Music Player"_s);
        QTRY_VERIFY_WITH_TIMEOUT(row->slider()->isVisible(), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT((moving = XPointer::notStill(*row->slider())).isEmpty(), qPrintable(moving), 20000);
        QCOMPARE(levels(pid), QList<quint32>({ 65536, 65536 }));

        // The handle from the right end to about two fifths of the groove.
        QSlider &slider = *row->slider();
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.value();
        option.sliderValue = slider.value();
        const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
        XPointer::drag(slider, handle.center(), QPoint(slider.width() * 2 / 5, handle.center().y()));
        const ApplicationAudio &audio = *ApplicationAudio::existing();
        QTRY_VERIFY_WITH_TIMEOUT(audio.volumes().value(row->process().id) < 0.6, 20000);
        const double volume = audio.volumes().value(row->process().id);
        QVERIFY2(volume > 0.2, qPrintable(QString::number(volume)));
        const auto expected = quint32(std::lround(65536 * volume));
        QTRY_COMPARE_WITH_TIMEOUT(levels(pid), QList<quint32>({ expected, expected }), 20000);
        QCOMPARE(row->percentLabel()->text(), AppVolumeRow::percent(volume));

        const QString out = qEnvironmentVariable("HALVORN_SNAPSHOT_DIR");
        if (!out.isEmpty()) {
            XTools::run(u"import"_s, { u"-window"_s, u"root"_s, QDir(out).filePath(u"app-volume-x11.png"_s) });
        }

        XPointer::click(*panel.restoreButton());
        QTRY_COMPARE_WITH_TIMEOUT(levels(pid), QList<quint32>({ 65536, 65536 }), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(controlText(panel, u"Music Player"_s), u"Enable"_s, 20000);
    }
};

QTEST_MAIN(ApplicationAudioX11Test)
#include "ApplicationAudioX11Test.moc"
