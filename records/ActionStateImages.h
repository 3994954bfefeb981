#pragma once

#include <QIcon>
#include <QList>

// The state pictures of every action list (index = ActionStateImage): 0 finished shows nothing,
// 1 overdue a red mark, 2 within the warning time a yellow mark, 3 pending a blue mark; each mark
// a small letter i, 5 x 16 pixels.
QList<QIcon> ActionStateImages();
