#include "ActionCommands.h"

#include "FormNames.h"
#include "Prompt.h"
#include "SharedDialogs.h"
#include "SubListPage.h"
#include "WindowInterfaces.h"
#include "dmeDatabase.h"

#include <QDialog>
#include <QStringList>

namespace {
constexpr int ActionSummaryKind = 4;
constexpr int ActionExportKind = 4;

QStringList keyTexts(const QList<int>& ids)
{
    QStringList keys;
    for (int id : ids)
        keys << QString::number(id);
    return keys;
}
} // namespace

namespace ActionCommands {

QDialog* SharedDialog(const QString& form)
{
    return qobject_cast<QDialog*>(SharedDialogs::Get(form));
}

void RunEditor(QObject* owner, int key, const std::function<void(QDialog*)>& prepare)
{
    QDialog* editor = SharedDialog(FormName::ActionProperty);
    if (!editor)
        return;
    if (auto* record = windowAs<IRecordWindow>(editor))
        record->LoadRecord(key);
    if (prepare)
        prepare(editor);
    SubListPage::execWithOnSaved(editor, owner);
}

bool AskAndDelete(const QList<int>& ids, QWidget* parent)
{
    if (ids.isEmpty() || !dmeDatabase)
        return false;
    if (!Prompt::question(QStringLiteral("正在删除当前选中的") + QString::number(ids.size())
                              + QStringLiteral("条活动信息，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n确实要删除这些选中的活动数据吗？"),
                          parent))
        return false;
    // One IN list, however many are selected; only the listed rows go.
    return dmeDatabase->ExecuteSql(QStringLiteral("DELETE FROM Action_1 WHERE ID IN(") + keyTexts(ids).join(QStringLiteral(", "))
                                   + QLatin1Char(')'));
}

void Print(int id)
{
    QWidget* print = SharedDialogs::Get(FormName::Print);
    if (!print)
        return;
    if (auto* summary = windowAs<ISummaryPrint>(print))
        summary->SetSummaryRecord(id, ActionSummaryKind);
    print->show();
    print->raise();
}

void Export(const QList<int>& ids)
{
    QDialog* wizard = SharedDialog(FormName::Export);
    if (ids.isEmpty() || !wizard)
        return;
    if (auto* exporter = windowAs<ITransferDialog>(wizard)) {
        exporter->SetTransferKind(ActionExportKind);
        exporter->SetSourceIds(keyTexts(ids));
    }
    wizard->exec();
}

} // namespace ActionCommands
