#pragma once

#include <QString>

class QFileDevice;
struct sqlite3;

// Why something could not be stored, in the system's own words. The database engine and the
// operating system speak English ("database or disk is full"); the user is told the reason (disk
// full, read-only, damaged file, a record already there...) and the engine's text follows only as
// detail in brackets. Every failure the data layer reports passes through here.
namespace ErrorReasons {

// The reason for one of the engine's result codes, extended ("UNIQUE constraint failed" is
// SQLITE_CONSTRAINT_UNIQUE) or primary; empty when the code names nothing a user can act on (a
// refusal the database's own trigger words itself).
QString DatabaseReason(int resultCode);

// The reason with the engine's text after it: "磁盘已满，数据无法写入数据库。（database or disk is
// full）". The engine's text alone when there is no reason, the reason alone without a text.
QString Database(int resultCode, const QString& engineText);

// Database() for the last failure on a connection's handle (its extended code and message).
QString DatabaseOf(sqlite3* db);

// A failure's text without the engine's or the system's own text that Database(), File() and
// System() put in brackets after the reason ("数据库被其他程序锁定，请稍后重试。"), for a notice
// that gives its reason in the system's words alone. A text without that detail stays as it is.
QString WithoutDetail(const QString& failure);

// WithoutDetail as one sentence, ending in "。", to follow a text of the program's own after its
// colon ("……，没有发送：数据库被其他程序锁定，请稍后重试。").
QString ReasonSentence(const QString& failure);

// WithoutDetail, and without the advice to try again later that a reason of a passing state gives
// ("数据库被其他程序锁定。"), for a text that tells itself what happens next (a list that reads
// again by itself): the reason alone, said once.
QString ReasonAlone(const QString& failure);

// The reason the last operation on a file failed, with the system's text as detail.
QString File(const QFileDevice& file);

// The reason for an error number of the system (errno), with the system's text as detail:
// "磁盘已满，数据无法写入。（No space left on device）".
QString System(int errorNumber);

// Why a connection to a server could not be made, for the system's error number of the attempt
// (ECONNREFUSED: nothing takes connections on that port), in the system's words alone: the
// system's English text is not added, the user has nothing to read in it that the reason does not
// say. A general hint for 0 or a number without a reason of its own.
QString Connection(int errorNumber);

// Writes every byte. The system may end a write short without a word (a disk that fills up
// part-way); the rest is written again, so that the full disk reports itself. False with File()'s
// reason in *error otherwise.
bool WriteAll(QFileDevice* file, const QByteArray& bytes, QString* error);

} // namespace ErrorReasons
