#pragma once

#include <QString>

// The start-up question that points users of version 1.x to the upgrade command, until they turn
// it off. The flag NeedNotprompt in the settings store: "1" = do not ask again; missing, empty or
// "0" = ask.

extern const QString UpgradePromptText;

bool UpgradePromptWanted();
void SetUpgradePromptFlag(bool doNotAskAgain);
// Asks when wanted; Yes turns the question off, any other answer keeps it. It only informs.
void PromptOldDataUpgrade();
