/*
 * Runs one pass over the panel's output section and checks the results in the server itself,
 * through pactl, as well as in the widgets. The setup slot runs once before the test slot and
 * leaves a ready connection and a refreshed device model in the members. Inside the test slot the
 * order of steps matters: picking "first" makes it the default sink, and the slider and mute steps
 * that follow act on that sink.
 */
#include "platform/Clock.h"
#include "platform/audio/SoundServerModule.h"
#include "services/audio/AudioDevices.h"
#include "services/audio/SystemAudioDevices.h"
#include "ui/system/AudioDevicesPanel.h"

#include "support/PrivatePulseServer.h"
#include "support/XPointer.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

// The audio devices panel on a virtual X server with a window manager and a PulseAudio server of
// the test's own, used with the pointer; every change read back with pactl.
class AudioDevicesX11Test : public QObject
{
    Q_OBJECT

    PrivatePulseServer m_pulse;
    // The three members are declared in the order they build on each other. Destruction runs in
    // reverse, so the model goes before the access it refers to.
    std::shared_ptr<SoundServer> m_server;
    std::unique_ptr<SystemAudioDevices> m_access;
    std::unique_ptr<AudioDevices> m_devices;

    // When pactl gives no output the result is an empty string, so a polled comparison with an
    // expected text just tries again.
    QString pactlText(const QStringList &arguments) const
    {
        return QString::fromUtf8(m_pulse.pactlOutput(arguments).value_or(QByteArray())).trimmed();
    }
    // The raw levels of a sink's channels, as pactl reads them.
    QList<int> levels(const QString &sink) const
    {
        QList<int> found;
        // Takes the digits between a colon and a slash: "front-left: 39322 / 60% / -13.31 dB"
        // gives 39322. The percentage has no colon before it and is passed over.
        static const QRegularExpression level(u":\\s*(\\d+)\\s*/"_s);
        for (const QRegularExpressionMatch &match : level.globalMatch(pactlText({ u"get-sink-volume"_s, sink }))) {
            found.append(match.captured(1).toInt());
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_pulse.available()) {
            QSKIP("needs pulseaudio and pactl");
        }
        QVERIFY(m_pulse.start());
        // Both load order and character order put "Speakers 10" ahead of "Speakers 2"; only
        // numeric order puts the 2 first.
        for (const auto &[name, description] : { std::pair { u"second"_s, u"Speakers 10"_s },
                                                 std::pair { u"first"_s, u"Speakers 2"_s } }) {
            // The description contains a space, so it needs its own quotes inside those of the
            // property list.
            QVERIFY(m_pulse.pactl({ u"load-module"_s, u"module-null-sink"_s, u"sink_name="_s + name,
                                    u"sink_properties=\"device.description='"_s + description + u"'\""_s }));
        }
        m_server = SoundServerModule::open(Clock::system(), SoundServer::Mirror::devices);
        // The connection comes up while the event loop runs, so the services are built and
        // refreshed only once it is ready.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->state() == SoundServer::State::ready, 20000);
        m_access = std::make_unique<SystemAudioDevices>(m_server);
        m_devices = std::make_unique<AudioDevices>(*m_access);
        m_devices->refresh();
    }

    void pickerSliderAndMuteReachTheServer()
    {
        AudioDevicesPanel panel(*m_devices, false);
        panel.resize(390, 420);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const AudioDevicesPanel::Section &output = panel.section(false);
        QTRY_COMPARE_WITH_TIMEOUT(output.picker->count(), 3, 20000);
        QCOMPARE(output.picker->itemText(1), u"Speakers 2"_s);
        // Were "first" the default already, the pick below would prove nothing.
        QVERIFY(pactlText({ u"get-default-sink"_s }) != u"first"_s);

        // The picker's list, then its entry.
        XPointer::click(*output.picker);
        QAbstractItemView &list = *output.picker->view();
        QTRY_VERIFY_WITH_TIMEOUT(list.isVisible(), 20000);
        // The list opens in a window of its own, which has to be on screen before it can take a
        // click.
        QVERIFY(QTest::qWaitForWindowExposed(list.window(), 20000));
        const QRect entry = list.visualRect(list.model()->index(1, 0));
        // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not
        // to the list.
        XPointer::click(*list.viewport(), entry.center());
        QTRY_COMPARE_WITH_TIMEOUT(pactlText({ u"get-default-sink"_s }), u"first"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(output.picker->currentText(), u"Speakers 2"_s, 20000);
        QCOMPARE(levels(u"first"_s), QList<int>({ 65536, 65536 }));

        // The handle from the right end to about two fifths of the groove.
        QSlider &slider = *output.slider;
        // The drag starts from the handle's place at full volume, so the slider must first have
        // taken on the picked sink's level.
        QTRY_VERIFY_WITH_TIMEOUT(slider.isVisible() && slider.value() == slider.maximum(), 20000);
        // QSlider's own initStyleOption() is protected, so the option is filled by hand to find
        // the handle.
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.value();
        option.sliderValue = slider.value();
        const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
        XPointer::drag(slider, handle.center(), QPoint(slider.width() * 2 / 5, handle.center().y()));
        // A missing reading counts as 65536, so a failed pactl is not taken for a lowered level.
        // The drag aims near 26214; the accepted range is 13108 to 39320.
        QTRY_VERIFY_WITH_TIMEOUT(levels(u"first"_s).value(0, 65536) < 65536 * 6 / 10, 20000);
        const QList<int> lowered = levels(u"first"_s);
        QVERIFY2(lowered.value(0) > 65536 / 5, qPrintable(QString::number(lowered.value(0))));
        QCOMPARE(lowered.value(1), lowered.value(0));
        QTRY_COMPARE_WITH_TIMEOUT(output.percent->text(), AudioDevicesPanel::percent(float(lowered.value(0)) / 65536), 20000);

        QCOMPARE(pactlText({ u"get-sink-mute"_s, u"first"_s }), u"Mute: no"_s);
        XPointer::click(*output.mute);
        QTRY_COMPARE_WITH_TIMEOUT(pactlText({ u"get-sink-mute"_s, u"first"_s }), u"Mute: yes"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(output.mute->text(), u"Unmute"_s, 20000);
        XPointer::click(*output.mute);
        QTRY_COMPARE_WITH_TIMEOUT(pactlText({ u"get-sink-mute"_s, u"first"_s }), u"Mute: no"_s, 20000);
    }
};

QTEST_MAIN(AudioDevicesX11Test)
#include "AudioDevicesX11Test.moc"
