#pragma once

#include <QObject>
#include <QQueue>
#include <QString>

class QProcess;
class QTimer;

// The reminder's sound: "Template/Remind.wav" of the program folder. The player is the command
// setting Programs/SoundPlayer ("aplay -q" unless set), started without a shell with the file as
// its last argument. A missing file, or a player that cannot play it, gives the default beep
// instead.
namespace ReminderSound {

QString soundFile();
QString playerCommand();

// Plays the sounds of the reminders one after another without holding up the program: the
// player runs while the tray, the checks and the reminder windows go on. A player that runs
// longer than any reminder sound is ended.
class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr);
    ~Player() override;

    // One more sound, after those still to play.
    void play();
    bool isPlaying() const { return m_process != nullptr; }
    int waiting() const { return m_waiting; }

    static constexpr int PlayerTimeoutMs = 60000;

private:
    void startNext();
    void finished(bool played);

    QProcess* m_process = nullptr;
    QTimer* m_timeout = nullptr;
    int m_waiting = 0;
};

} // namespace ReminderSound
