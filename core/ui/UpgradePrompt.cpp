/*
 * Holds the start-up upgrade question and its settings flag: the question is asked while the flag
 * is empty or "0", and the answer is stored as "1" for Yes and "0" otherwise.
 */
#include "UpgradePrompt.h"

#include "Prompt.h"
#include "SettingsStore.h"

namespace {
const QString FlagKey = QStringLiteral("Flags/NeedNotprompt");
}

const QString UpgradePromptText = QStringLiteral(
    "本软件提供版本自动升级功能，即能够将旧版本中的用户数据转移到当前版本，但是这种操作必须在没有向系统输入任何有效数据之前进"
    "行，否则将覆盖现有的数据。\r\n\r\n如果需要升级旧版本数据，请单击菜单【文件】|【从 1.x 升级数据...】”，并按照操作提示执行"
    "升级操作！\r\n\r\n我没有数据需要升级，以后不要再给出数据升级提示，请单击“是”；如果需要继续提示，请单击“否”");

bool UpgradePromptWanted()
{
    const QString flag = SettingsStore::value(FlagKey);
    // Any other stored value, not only "1", turns the question off.
    return flag.isEmpty() || flag == QLatin1String("0");
}

void SetUpgradePromptFlag(bool doNotAskAgain)
{
    SettingsStore::setValue(FlagKey, doNotAskAgain ? QStringLiteral("1") : QStringLiteral("0"));
}

void PromptOldDataUpgrade()
{
    if (!UpgradePromptWanted())
        return;
    // "0" is written on No as well, so the flag exists after the first answer.
    SetUpgradePromptFlag(Prompt::question(UpgradePromptText));
}
