/*
 * Converts a document to PDF by starting the configured office program headless and waiting for
 * it. The program gets a profile folder and an output folder inside a temporary folder made under
 * workFolder. The finished PDF is moved out to workFolder before that folder is deleted. A program
 * that never starts yields Missing; a time-out, a bad exit or no output yields Failed. isPlainText
 * lets callers lay out text themselves instead of converting it.
 */
#include "DocumentConverter.h"

#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace DocumentConverter {

QString officeProgram()
{
    // Trimmed, so stray spaces around the name in the settings file do not stop the program from
    // starting.
    return SettingsStore::value(QStringLiteral("Fax/OfficeProgram"), QStringLiteral("soffice")).trimmed();
}

QString missingOfficeMessage()
{
    return QStringLiteral("无法找到并打开 LibreOffice，可能因为您还没有安装 LibreOffice，清首先安装，否则无法执行下面的功能！");
}

bool isPlainText(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only the suffix counts, in any case: "notes.TXT" is plain text, while a file with no suffix
    // is not.
    return suffix == QLatin1String("txt") || suffix == QLatin1String("text");
}

Result convertToPdf(const QString& source, const QString& workFolder, QString* pdfPath, QString* error,
                    int timeoutMs)
{
    // Fills *error only when a pointer was given and always answers Failed; the Missing case sets
    // *error separately.
    auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return Result::Failed;
    };
    const QFileInfo info(source);
    if (!info.isFile())
        return failed(QStringLiteral("文件“%1”不存在。").arg(source));

    // The profile and the output live in a folder of this run only.
    QTemporaryDir run(QDir(workFolder).filePath(QStringLiteral("office-XXXXXX")));
    // QTemporaryDir deletes the folder and its contents when `run` leaves scope, so the PDF must
    // be moved out before returning.
    if (!run.isValid())
        return failed(QStringLiteral("无法建立临时文件夹。"));
    const QString outFolder = run.filePath(QStringLiteral("out"));
    QDir().mkpath(outFolder);

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(officeProgram(),
                  {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(run.filePath(QStringLiteral("profile"))).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                   QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), outFolder,
                   info.absoluteFilePath()});
    if (!process.waitForStarted(30000)) {
        if (error)
            *error = missingOfficeMessage();
        return Result::Missing;
    }
    // On a time-out the process is killed and briefly awaited, so it is not still writing when
    // `run` deletes the folder.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return failed(QStringLiteral("转换文件“%1”超时。").arg(source));
    }
    // The output takes the source's complete base name: "report.v2.docx" yields "report.v2.pdf".
    const QString produced = QDir(outFolder).filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo(produced).isFile())
        return failed(QStringLiteral("无法转换文件“%1”。").arg(source));
    // Named after the temporary folder, e.g. "office-a1B2c3.pdf", so two sources with the same
    // base name never share a target.
    const QString target = QDir(workFolder).filePath(QFileInfo(run.path()).fileName() + QStringLiteral(".pdf"));
    // QFile::rename does not overwrite, so an existing target is removed first.
    QFile::remove(target);
    if (!QFile::rename(produced, target))
        return failed(QStringLiteral("无法转换文件“%1”。").arg(source));
    if (pdfPath)
        *pdfPath = target;
    return Result::Ok;
}

} // namespace DocumentConverter
