#pragma once

class QWidget;

// The File menu's "从 1.x 升级数据(&U)...": asks, lets the user pick the old database, checks it
// whole, builds the upgraded data (the empty database with the old data copied in) beside the
// business database and puts them in its place, after backing it up. Until that last step the
// current data are untouched, so any failure leaves them as they were. True once the upgrade ran,
// successful or not: its messages tell the user the program closes, and it must end then. False
// when it never began (declined, cancelled, the database in use by another program). A request to
// end the program (SIGTERM, SIGHUP) stops it at its next safe step with the current data as they
// were, and it answers true without a message: the program is ending.
bool UpgradeOldVersionData(QWidget* parent);
