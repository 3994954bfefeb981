#pragma once

#include "FaxModem.h"
#include "RasSendWindow.h"
#include "TaskItems.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <memory>

class QTemporaryDir;
struct TFaxOutgoing;

// The fax sending window "发送传真 ......": lists the jobs of its batch (one per recipient) and runs
// the worker that sends them through the fax modem. When the worker asks for the next job, the
// sender the user chose to sign with is read, its attachments are converted into fax images (the
// conversion window shows each), the cover is merged for the job's recipient and laid out as the
// first page, and the header line is drawn on every page; the files go to a private temporary folder of the window, removed with the window
// or at the end of the program, so no file of the user is ever written. The cover is read when a
// batch is handed over; an attachment is converted as it is when its job starts (a conversion
// serves the later jobs only while the file holds the same). Each job sent to a customer or
// contact person is recorded as a finished action with Method 4.
//
// The modem settings come from the first FaxSettings row (defaults without one), read once when
// the window is made; the efax program and the serial device are settings of their own.
class TfrmRasSendFax : public TRasSendWindow, public ITaskQueue<TFaxItem> {
    Q_OBJECT
public:
    explicit TfrmRasSendFax(QWidget* parent = nullptr);
    ~TfrmRasSendFax() override;

    void QueueItems(const QList<TFaxItem>& items) override;

    const QList<TFaxItem>& QueuedItems() const { return m_items; }
    const FaxModemSettings& ModemSettings() const { return m_settings; }
    // The folder of this window's temporary files (empty before the first job).
    QString TemporaryFolder() const;

    // The cover page's text for one job: the composed cover merged for the job's recipient, then
    // the cover tags replaced: $D date, $T time, $F sender, $R recipient, $I station ID. Empty,
    // with the reason in *failure, when the recipient's fields cannot be read (MergeTemplate).
    static QString CoverText(const TFaxItem& item, const QString& composed, const QString& stationId,
                             QString* failure = nullptr);

    // Converts the entries that are not fax images yet; false (the list unchanged, the reason in
    // *error) when one cannot be converted.
    bool PrepareFaxAttachments(QStringList& attachments, QString* error);

protected:
    int TaskCount() const override { return int(m_items.size()); }
    QString TaskCaption(int index) const override;
    QString TaskPrompt(int index) const override;
    TRasSendThread* CreateWorker() override;
    void StoreResult(int index, bool failed, const QString& message) override;

private:
    // Reads the modem settings; false, with the reason kept, when they cannot be read (not when
    // there is no row, which leaves the defaults).
    bool ReadSettings();
    TRasSendThread::Next GetNext(TFaxOutgoing& next);
    QString PrepareJob(int index, QStringList* files);
    void LogFaxAction(const TFaxItem& item);
    QString NewTemporaryFile(const QString& stem);
    // Stops the worker and removes the temporary folder with every fax image.
    void RemoveTemporaryFiles();

    FaxModemSettings m_settings;
    // Why the settings could not be read when the window was made; they are read again for the
    // next job until they can be.
    QString m_settingsUnreadable;
    QList<TFaxItem> m_items;
    std::unique_ptr<QTemporaryDir> m_folder;
    QHash<QString, QString> m_converted; // what a document held (documentState) -> its fax image
    int m_fileCount = 0;
};
