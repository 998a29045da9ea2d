#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>

class InputLevelTap;
class MicrophoneAccess;
class SoundMedia;

// How loud the default input is, live, 0 to 1. Records nothing: every buffer is measured and
// dropped. Work begun under an earlier run (an access answer, a level) is dropped when it
// arrives. Main thread only.
class MicrophoneLevel : public QObject
{
    Q_OBJECT

public:
    static const QString refusedSentence;
    static const QString noInputSentence;

    // Without `media`, the sound module, loaded at the first start. Both must outlive the meter.
    explicit MicrophoneLevel(MicrophoneAccess &access, SoundMedia *media = nullptr, QObject *parent = nullptr);
    ~MicrophoneLevel() override;

    bool isActive() const { return m_active; }
    float level() const { return m_level; }
    // The message of the last failed start, kept while a new start is pending; empty once one
    // has succeeded. While the sound server is away from a running meter, the sentence that says
    // the level comes back by itself.
    const QString &error() const { return m_error; }

    // Asks for access and then starts the input; the outcome arrives later, active once the input
    // runs. Nothing while active.
    void start();
    // Ends the run, or abandons a start still waiting: inactive, level 0.
    void stop();

Q_SIGNALS:
    void changed();

private:
    void begin();
    void fail(const QString &message);

    MicrophoneAccess &m_access;
    SoundMedia *m_media;
    std::unique_ptr<InputLevelTap> m_tap;
    QUuid m_generation = QUuid::createUuid();
    bool m_active = false;
    float m_level = 0.0F;
    QString m_error;
};
