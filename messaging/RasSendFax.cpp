#include "RasSendFax.h"

#include "Clock.h"
#include "DbQuery.h"
#include "FaxImage.h"
#include "ListViewCommon.h"
#include "PrivateFolders.h"
#include "RasSendFaxThread.h"
#include "SentItemAction.h"
#include "TemplateCommon.h"
#include "TextFiles.h"
#include "TransferFileFormat.h"
#include "dmeDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

bool isFaxImage(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

// A whole number from an option column, or fallback when it holds none.
int wholeNumber(const QString& text, int fallback)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value == int(value) ? int(value) : fallback;
}

// What a document holds now: its path, size, time of change and a hash of its bytes; empty when
// it cannot be read. A fax image made from a document serves again only while this is the same.
QString documentState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    const QFileInfo info(path);
    return info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
         + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('\n')
         + QString::fromLatin1(hash.result().toHex());
}

} // namespace

TfrmRasSendFax::TfrmRasSendFax(QWidget* parent)
    : TRasSendWindow(QStringLiteral("frmRasSendFax"), QStringLiteral("发送传真 ......"), QStringLiteral("正在发送传真给 "),
                     false, 0, 0, parent)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Without waiting for another program's lock: settings not read now are read for each job.
    RunBriefly([this] { return ReadSettings(); }, nullptr);
    // The window has no parent and lives until its own Close: at the end of the program the fax
    // images go before it. The base class stops the worker first (connected before this).
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmRasSendFax::RemoveTemporaryFiles);
}

TfrmRasSendFax::~TfrmRasSendFax()
{
    // The worker reads the files of the temporary folder until it has ended.
    StopAndWait();
}

void TfrmRasSendFax::RemoveTemporaryFiles()
{
    StopAndWait();
    m_converted.clear();
    m_folder.reset();
}

bool TfrmRasSendFax::ReadSettings()
{
    m_settings = FaxModemSettings::defaults();
    m_settingsUnreadable.clear();
    if (!dmeDatabase)
        return true;
    DbQuery q(&dmeDatabase->ADOConnection1);
    q.setSql(QStringLiteral(" SELECT * from FaxSettings ORDER BY ID"));
    if (!q.open()) {
        m_settingsUnreadable = SettingsUnreadable(QStringLiteral("传真设置"), q.lastError());
        return false;
    }
    if (q.eof())
        return true;
    m_settings.FaxClass = wholeNumber(q.text(QStringLiteral("FaxClass")), 0) + 1;
    m_settings.DialAttempts = wholeNumber(q.text(QStringLiteral("DialAttempts")), m_settings.DialAttempts);
    m_settings.RetryWait = wholeNumber(q.text(QStringLiteral("RetryWait")), m_settings.RetryWait);
    m_settings.DialPrefix = q.text(QStringLiteral("DialPrefix")).trimmed();
    m_settings.StationID = q.text(QStringLiteral("StationID")).trimmed();
    m_settings.ModemInit = q.text(QStringLiteral("ModemInit")).trimmed();
    m_settings.Speed = FaxModemSettings::speedOfVelocity(wholeNumber(q.text(QStringLiteral("FaxVelocity")), -1));
    return true;
}

void TfrmRasSendFax::QueueItems(const QList<TFaxItem>& items)
{
    // Each batch keeps the cover it was composed with: the cover file is read now, once per file.
    QList<TFaxItem> batch = items;
    QHash<QString, std::optional<QString>> covers;
    for (TFaxItem& item : batch) {
        auto found = covers.constFind(item.CoverFile);
        if (found == covers.constEnd()) {
            QString text;
            found = covers.insert(item.CoverFile, TextFiles::readText(item.CoverFile, &text) ? std::optional(text)
                                                                                              : std::nullopt);
        }
        item.CoverTaken = found->has_value();
        item.CoverText = found->value_or(QString());
    }
    QueueInto(m_items, batch);
}

QString TfrmRasSendFax::TaskCaption(int index) const
{
    const TFaxItem& item = m_items.at(index);
    const QString caption = QStringLiteral("发送传真给 ") + item.FaxNumber;
    // A sender is named only once the signature was read: never one the user did not set.
    if (item.UseSignature && !item.SignatureRead)
        return caption;
    return caption + QStringLiteral("（发送者：") + item.SenderName + QStringLiteral("）");
}

QString TfrmRasSendFax::TaskPrompt(int index) const
{
    return QStringLiteral("正在发送第 %1/%2 份传真给 ").arg(index + 1).arg(m_items.size())
         + m_items.at(index).RecipientName + QStringLiteral("，请稍候 ......");
}

QString TfrmRasSendFax::TemporaryFolder() const
{
    return m_folder ? m_folder->path() : QString();
}

QString TfrmRasSendFax::NewTemporaryFile(const QString& stem)
{
    if (!m_folder) {
        m_folder = PrivateFolders::create(PrivateFolders::Fax);
        if (!m_folder->isValid())
            return {};
    }
    return QDir(m_folder->path()).filePath(QStringLiteral("%1-%2.tif").arg(stem).arg(++m_fileCount));
}

bool TfrmRasSendFax::PrepareFaxAttachments(QStringList& attachments, QString* error)
{
    QStringList converted;
    for (const QString& source : attachments) {
        if (isFaxImage(source)) {
            converted << source;
            continue;
        }
        // The jobs usually share their attachments: each is converted once for as long as it holds
        // the same; a file changed since is converted again.
        const QString state = documentState(source);
        QString target = state.isEmpty() ? QString() : m_converted.value(state);
        if (target.isEmpty() || !QFileInfo::exists(target)) {
            target = NewTemporaryFile(QStringLiteral("~") + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")));
            if (target.isEmpty()) {
                *error = QStringLiteral("无法建立临时文件夹。");
                return false;
            }
            TfrmTransferFileFormat conversion(this);
            conversion.Source = source;
            conversion.Target = target;
            conversion.WorkFolder = m_folder->path();
            conversion.show();
            const bool ok = conversion.ConvertDocumentToFax();
            if (!ok) {
                *error = conversion.LastError();
                return false;
            }
            if (!state.isEmpty())
                m_converted.insert(state, target);
        }
        converted << target;
    }
    attachments = converted;
    return true;
}

QString TfrmRasSendFax::CoverText(const TFaxItem& item, const QString& composed, const QString& stationId,
                                  QString* failure)
{
    QString unread;
    const QString text = MergeTemplate(item.RecipientKind, item.RecipientId, composed, &unread);
    if (failure)
        *failure = unread;
    if (!unread.isEmpty())
        return {};
    const QDateTime now = Clock::now();
    const QList<QPair<QString, QString>> tags{
        {QStringLiteral("$D"), now.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("$T"), now.toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("$F"), item.SenderName},
        {QStringLiteral("$R"), item.RecipientName},
        {QStringLiteral("$I"), stationId},
    };
    // One pass, so a value holding a tag stays as it is.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const auto& tag : tags)
            if (QStringView(text).mid(i).startsWith(tag.first)) {
                out += tag.second;
                i += int(tag.first.size()) - 1;
                replaced = true;
                break;
            }
        if (!replaced)
            out += text.at(i);
    }
    return out;
}

QString TfrmRasSendFax::PrepareJob(int index, QStringList* files)
{
    const TFaxItem& item = m_items.at(index);
    QStringList attachments = item.Attachments;
    QString error;
    if (!PrepareFaxAttachments(attachments, &error))
        return error;

    // The cover keeps its merge fields for the later jobs: each job merges its own copy.
    if (!item.CoverTaken)
        return QStringLiteral("无法读取传真封面文件“%1”。").arg(item.CoverFile);
    // Merged before any page is made: a job whose fields cannot be read is not sent, and one
    // failed read decides it.
    QString unread;
    const QString cover = CoverText(item, item.CoverText, m_settings.StationID, &unread);
    if (!unread.isEmpty())
        return unread;
    const QString title = MergeTemplate(item.RecipientKind, item.RecipientId, item.HeaderTitle, &unread);
    if (!unread.isEmpty())
        return unread;
    const QString line = MergeTemplate(item.RecipientKind, item.RecipientId, item.HeaderLine, &unread);
    if (!unread.isEmpty())
        return unread;
    const QList<QImage> coverPages = FaxImage::layoutText(cover);

    // One call per file; a job without attachments sends its cover page alone.
    QList<QList<QImage>> calls;
    for (int i = 0; i < attachments.size(); ++i) {
        QList<QImage> pages = i == 0 ? coverPages : QList<QImage>();
        const QList<FaxImage::TiffPage> read = FaxImage::readTiff(attachments.at(i), &error);
        if (read.isEmpty())
            return error;
        for (const FaxImage::TiffPage& page : read)
            pages << page.image;
        calls << pages;
    }
    if (calls.isEmpty())
        calls << coverPages;

    const QString header = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("  ") + title + line;
    for (QList<QImage>& pages : calls) {
        for (int p = 0; p < pages.size(); ++p)
            FaxImage::drawHeader(pages[p], header, QStringLiteral("第 %1/%2 页").arg(p + 1).arg(pages.size()));
        const QString file = NewTemporaryFile(QStringLiteral("fax"));
        if (file.isEmpty())
            return QStringLiteral("无法建立临时文件夹。");
        if (!FaxImage::writeTiff(file, pages, &error))
            return error;
        *files << file;
    }
    return {};
}

TRasSendThread* TfrmRasSendFax::CreateWorker()
{
    auto* worker = new TRasSendFaxThread(this, this);
    worker->OnGetNext = [this](TFaxOutgoing& next) { return GetNext(next); };
    return worker;
}

TRasSendThread::Next TfrmRasSendFax::GetNext(TFaxOutgoing& next)
{
    const int index = TakeNext();
    if (index < 0)
        return NoTask(index);
    next = TFaxOutgoing();
    next.FaxNumber = m_items.at(index).FaxNumber;
    QStringList files;
    const bool ready = ReadForTask(
        index,
        [&](QString* failure) {
            if (!m_settingsUnreadable.isEmpty() && !ReadSettings()) {
                *failure = m_settingsUnreadable;
                return false;
            }
            const bool signatureUnread = m_items.at(index).UseSignature && !m_items.at(index).SignatureRead;
            if (!TakeSignature(m_items, index, &TFaxItem::SenderName, &TdmeDatabase::GetFaxSignature,
                               QStringLiteral("传真设置"), failure))
                return false;
            // The rows name the sender once it is known.
            if (signatureUnread)
                RefreshTaskCaptions();
            *failure = PrepareJob(index, &files);
            return failure->isEmpty();
        },
        &next.Failure);
    if (!ready)
        return TRasSendThread::Next::Later;
    next.Settings = m_settings;
    next.Files = files;
    return TRasSendThread::Next::Task;
}

void TfrmRasSendFax::StoreResult(int index, bool failed, const QString& message)
{
    TFaxItem& item = m_items[index];
    item.Sent = !failed;
    item.ResultText = failed ? message : QString();
    if (!failed)
        LogFaxAction(item);
}

void TfrmRasSendFax::LogFaxAction(const TFaxItem& item)
{
    TSentItemAction action;
    action.RecipientKind = item.RecipientKind;
    action.RecipientId = item.RecipientId;
    action.Method = 4;
    action.Subject = QStringLiteral("自动发送的传真给 ") + item.FaxNumber;
    action.Content = item.CoverFile;
    action.FinishedResult = QStringLiteral("成功发送传真");
    action.Recipient = item.FaxNumber;
    // A row that cannot be written does not undo the fax: the job stays "成功".
    RecordSentItemAction(action);
}
