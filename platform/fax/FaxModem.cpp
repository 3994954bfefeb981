#include "FaxModem.h"

#include "SettingsStore.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

FaxModemSettings FaxModemSettings::defaults()
{
    FaxModemSettings s;
    s.Program = SettingsStore::value(QStringLiteral("Fax/EfaxProgram"), QStringLiteral("efax")).trimmed();
    s.Device = SettingsStore::value(QStringLiteral("Fax/Device"), QStringLiteral("/dev/ttyS0")).trimmed();
    return s;
}

int FaxModemSettings::speedOfVelocity(int velocity)
{
    static const int speeds[] = {4800, 9600, 19200, 38400, 57600, 115200};
    return velocity >= 0 && velocity < 6 ? speeds[velocity] : 9600;
}

namespace FaxModem {

namespace {

// efax's bit-rate digit of its capability string: fax runs at 14400 at most.
int bitRateCode(int speed)
{
    if (speed <= 4800)
        return 1;
    if (speed <= 9600)
        return 3;
    return 5;
}

// How long one call may take before it is given up (efax waits up to two minutes for an answer).
constexpr int CallTimeoutMs = 10 * 60 * 1000;

const QString DeviceFailure = QStringLiteral("无法链接发送设备");

// No window sets the modem's device: the user learns which one was tried and where it is set.
QString deviceHint(const QString& device)
{
    return QStringLiteral("“%1”（传真调制解调器的设备由设置文件“%2”中 [Fax] 一节的 Device 指定）")
        .arg(device, SettingsStore::filePath());
}

} // namespace

QStringList arguments(const FaxModemSettings& settings, const QString& number, const QString& file)
{
    QStringList args{QStringLiteral("-d"), settings.Device};
    switch (settings.FaxClass) {
    case 2:
        args << QStringLiteral("-o1");
        break;
    case 3:
        args << QStringLiteral("-o2");
        break;
    case 4:
        args << QStringLiteral("-o0");
        break;
    default:
        break; // efax asks the modem for its class
    }
    args << QStringLiteral("-c") << QStringLiteral("1,%1,0,2,0,0,0,0").arg(bitRateCode(settings.Speed));
    QString init = settings.ModemInit.trimmed();
    if (init.startsWith(QLatin1String("AT"), Qt::CaseInsensitive))
        init = init.mid(2);
    if (!init.isEmpty())
        args << QStringLiteral("-i") << init;
    if (!settings.StationID.trimmed().isEmpty())
        args << QStringLiteral("-l") << settings.StationID.trimmed();
    // The header is drawn into the pages by the program (efax's own header knows ASCII only).
    args << QStringLiteral("-h") << QStringLiteral(" ");
    args << QStringLiteral("-v") << QStringLiteral("ewic");
    args << QStringLiteral("-t") << QStringLiteral("T") + settings.DialPrefix.trimmed() + number << file;
    return args;
}

QString reasonOf(int exitCode, const QString& log)
{
    // efax names the modem's own answers in its log (the "c" messages).
    const bool noAnswer = log.contains(QLatin1String("\"NO ANSWER\"")) || log.contains(QLatin1String("\"NO CARRIER\""));
    switch (exitCode) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("对方占线");
    case 2:
        if (noAnswer)
            return QStringLiteral("对方没有应答");
        if (log.contains(QLatin1String("can't open serial port")))
            return DeviceFailure;
        return QStringLiteral("未知错误");
    case 4:
        return DeviceFailure;
    default:
        return QStringLiteral("未知错误");
    }
}

CallResult sendFile(const FaxModemSettings& settings, const QString& number, const QString& file,
                    const std::atomic_bool& stop)
{
    CallResult result;
    const int attempts = qMax(1, settings.DialAttempts);
    for (int attempt = 0; attempt < attempts && !stop; ++attempt) {
        if (attempt > 0) {
            // Wait between attempts, looking at the stop flag now and then.
            QDeadlineTimer wait(qint64(qMax(0, settings.RetryWait)) * 1000);
            while (!wait.hasExpired() && !stop)
                QThread::msleep(qMin<qint64>(100, qMax<qint64>(1, wait.remainingTime())));
            if (stop)
                break;
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(settings.Program, arguments(settings, number, file));
        if (!process.waitForStarted(30000)) {
            result.Reason = QStringLiteral("无法启动传真发送程序“%1”，可能因为您还没有安装 efax。").arg(settings.Program);
            return result;
        }
        QDeadlineTimer limit(CallTimeoutMs);
        while (!process.waitForFinished(100)) {
            if (stop || limit.hasExpired() || process.state() == QProcess::NotRunning)
                break;
        }
        if (process.state() != QProcess::NotRunning) {
            // efax hangs up when asked to end.
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
            result.ExitCode = -1;
            result.Reason = stop ? QStringLiteral("已取消") : QStringLiteral("未知错误");
            return result;
        }
        const QString log = QString::fromLocal8Bit(process.readAll());
        result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.Reason = reasonOf(result.ExitCode, log);
        result.Sent = result.ExitCode == 0;
        if (result.Reason == DeviceFailure)
            result.Reason += deviceHint(settings.Device);
        // Only a busy line or a call nobody answered is worth another attempt.
        if (result.Reason != QStringLiteral("对方占线") && result.Reason != QStringLiteral("对方没有应答"))
            break;
    }
    return result;
}

} // namespace FaxModem
