#pragma once

#include <QString>

// Plain-text summaries of one record, one line per item ("label：value\r\n"), as the print window
// shows and prints them. Kinds (TfrmPrint.SummaryKind): 0 customer, 1 contact person, 2 project,
// 3 contract, 4 action.
//
// Values are the readers' texts (numbers, money and dates unformatted; an empty value as one
// blank). A reference to another record shows its name or subject, or nothing when it is not set.
// Keyword look-ups are outer joins, so a missing keyword row empties only its own line; a record
// that cannot be read gives every label with an empty value.
enum SummaryKinds { CustomerSummary = 0, CorrManSummary = 1, ProjectSummary = 2, ContractSummary = 3, ActionSummary = 4 };

QString CustomerSummaryText(int customerId);
QString CorrManSummaryText(int contactId);
QString ProjectSummaryText(int projectId);
QString ContractSummaryText(int contractId);
QString ActionSummaryText(int actionId);

// The summary of that kind; false (text untouched) for a kind outside 0 to 4.
bool BuildRecordSummary(int kind, int id, QString* text);

// The print job's name for the kind: "Kelvray -- 客户" ... "Kelvray -- 活动"; "Kelvray" outside 0 to 4.
QString SummaryJobName(int kind);
