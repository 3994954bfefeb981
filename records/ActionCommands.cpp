#include "ActionCommands.h"

#include "ActionResult.h"
#include "AppInfo.h"
#include "ErrorReasons.h"
#include "FormNames.h"
#include "ListViewCommon.h"
#include "Prompt.h"
#include "SharedDialogs.h"
#include "SubListPage.h"
#include "WindowInterfaces.h"
#include "dmeDatabase.h"

#include <QDialog>
#include <QPointer>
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

// The reason after the text; briefly, in the system's words alone, as the lists tell a read that
// another program's lock kept from them.
void tellFinishFailure(const QString& text, bool briefly, QWidget* parent)
{
    QString reason = dmeDatabase ? dmeDatabase->lastError() : QString();
    if (briefly)
        reason = ErrorReasons::WithoutDetail(reason);
    Prompt::information(text + (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason), parent, ApplicationTitle());
}

void tellChangedMeanwhile(QWidget* parent)
{
    Prompt::information(QStringLiteral("这个活动刚刚已在别处被修改，本次没有修改它的完成状态。列表将重新读取，请查看后再试。"), parent,
                        ApplicationTitle());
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

FinishOutcome ToggleFinished(TListView* list, int row, FinishIntent intent, CancelledResult cancelled)
{
    if (!list || row < 0 || row >= list->itemCount() || !dmeDatabase)
        return FinishOutcome::Left;
    const int id = list->itemId(row);
    const QPointer<QWidget> parent = list->window();
    using State = TdmeDatabase::ActionFinishedState;
    State state = State::Gone;
    if (!ReadSelectedForCommand([id, &state] { return dmeDatabase->ReadActionFinished(id, &state); })) {
        tellFinishFailure(QStringLiteral("现在无法读取活动的完成状态，活动没有被修改。"), true, parent);
        return FinishOutcome::Refused;
    }
    // The user chose by the check mark, not by what the row shows now: a row read since (its page
    // read after another program's lock, while the menu was open) may show another state than
    // the menu did, and a re-opening asks nothing. A stored state other than the one chosen on
    // was changed since the check mark was set, and the command would undo that change.
    const bool wasFinished = state == State::Finished;
    if (state == State::Gone || wasFinished != (intent == FinishIntent::Reopen)) {
        tellChangedMeanwhile(parent);
        return FinishOutcome::ChangedMeanwhile;
    }
    bool finish = !wasFinished;
    QString result = QStringLiteral(" ");
    if (!wasFinished) {
        auto* dialog = qobject_cast<TfrmActionResult*>(SharedDialog(FormName::ActionResult));
        if (dialog && dialog->exec() == QDialog::Accepted) {
            result = dialog->ResultText();
        } else if (cancelled == CancelledResult::WritesNothing) {
            return FinishOutcome::Left;
        } else {
            finish = false;
        }
    }
    // The dialog may have been open a long time: the row changes only while it is still unfinished
    // (resp. finished), so a result another program wrote meanwhile is neither overwritten nor
    // erased.
    const int changed = dmeDatabase->SetActionFinished(id, wasFinished, finish, result);
    if (changed < 0) {
        tellFinishFailure(QStringLiteral("修改活动的完成状态时发生错误，活动的状态没有被修改。"), false, parent);
        return FinishOutcome::Refused;
    }
    if (changed == 0) {
        tellChangedMeanwhile(parent);
        return FinishOutcome::ChangedMeanwhile;
    }
    return FinishOutcome::Changed;
}

} // namespace ActionCommands
