#pragma once

class QDateTimeEdit;

// Typing into a date or time field part by part, as into a date-time picker.
//
// Qt's date-time edit replaces a part (year, month, day, hour, minute, second) only while that
// part is selected: a digit typed at a bare caret would make the part too long and is refused,
// so a click into 00:00:00 and "1", "0" left the hour at 00; and with the whole field selected
// (Ctrl+A) the first digit turned the text into "1", which is no time at all, so the first part of
// a time or date typed in full was lost (10:30:00 became 00:30:00). A typed time was then saved as
// another time.
//
// With section typing on the field:
// - a click into a part of the field selects that part, so digits typed next replace it;
// - typing over the whole field selected starts in its first part;
// - a separator typed right after a part was completed ("10" then ":") is taken as the one that
//   led to the part now selected, instead of skipping that part too.
// Everything else (the arrows, the calendar, a drag that selects, Tab) works as before.
void EnableSectionTyping(QDateTimeEdit* field);
