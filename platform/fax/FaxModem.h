#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// Sending fax images through a fax modem with efax, started without a shell on the modem's serial
// device. The program and the device are settings ("Fax/EfaxProgram", default "efax";
// "Fax/Device", default "/dev/ttyS0"); the rest comes from the fax options.
struct FaxModemSettings {
    int FaxClass = 1;       // 1 detect, 2 class 1, 3 class 2, 4 class 2.0
    int DialAttempts = 3;
    int RetryWait = 60;     // seconds between two attempts
    QString DialPrefix;
    QString StationID;
    QString ModemInit;
    int Speed = 9600;       // desired bits per second
    QString Program;
    QString Device;

    // Defaults, with the program and device from the settings store.
    static FaxModemSettings defaults();
    // The speed of a FaxVelocity option (0 4800 ... 5 115200); another value keeps 9600.
    static int speedOfVelocity(int velocity);
};

namespace FaxModem {

// efax's arguments for one call: number dialled with tone dialling after the prefix, one file.
QStringList arguments(const FaxModemSettings& settings, const QString& number, const QString& file);

struct CallResult {
    bool Sent = false;
    int ExitCode = -1;   // efax's exit code, -1 when it did not run to its end
    QString Reason;      // empty when sent
};

// The result text of an efax exit code; log is efax's own session log.
QString reasonOf(int exitCode, const QString& log);

// One call, repeated while the line is busy up to the dial attempts, RetryWait apart. Ends early
// (not sent) when stop becomes true. Blocks: run it in a worker thread. A line that cannot be
// opened names the device tried and the setting that chooses it after "无法链接发送设备".
CallResult sendFile(const FaxModemSettings& settings, const QString& number, const QString& file,
                    const std::atomic_bool& stop);

} // namespace FaxModem
