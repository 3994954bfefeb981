#pragma once

#include <functional>

class QDateTimeEdit;
class QWidget;

// Typing into a date or time field part by part, as into a date-time picker.
//
// Qt's date-time edit replaces a part (year, month, day, hour, minute, second) only while that
// part is selected: a digit typed at a bare caret would make the part too long and is refused,
// so a click into 00:00:00 and "1", "0" left the hour at 00; and with the whole field selected
// (Ctrl+A) the first digit turned the text into "1", which is no time at all, so the first part of
// a time or date typed in full was lost (10:30:00 became 00:30:00). A typed time was then saved as
// another time.
//
// Once a part is full ("08" in the hour), the field moves on to the next part by itself. A user
// who types part by part presses Tab or types the separator there as well, which would move on a
// second time, and "08", Tab, "30" would give 08:00:30.
//
// With section typing on the field:
// - a click into a part of the field selects that part, so digits typed next replace it; a click
//   past the last part (on text after it) selects the last part;
// - the keyboard brings the focus in on the first part, also Shift+Tab, where Qt's field selected
//   the last one and a whole date typed then went into the day;
// - typing over the whole field selected starts in its first part;
// - right after the field moved on by itself, a Tab or the separator in front of the part it moved
//   to is taken as that move, not as another one; anywhere else (a part the user chose, a part
//   not yet full, the last part, Shift+Tab) they move as they always do;
// - the separators people type between the parts end the part typed, whichever one the field
//   shows ("-", "/", ".", ",", a blank, "年", "月", "日", "，" in a date; ":", ".", ",", a blank,
//   "，" in a time; the Chinese ones come from the input method): Qt's field takes only its own,
//   and "2024/1/5" became 2024-01-25. A separator right after another one, or right after the
//   field moved on, does nothing more ("2024//1/9"). On the last part there is nothing to move
//   to, and one is dropped;
// - a year of two digits, 00 to 99, ended by a separator, a Tab or leaving the field, is the year
//   ending in them from 80 years before today to 19 years after it ("24" is 2024, "78" 1978, "05"
//   2005), also where no year of four digits in the field's range begins with them ("16", "05"),
//   which Qt's field refused without a sign; a year of one or three digits, or a month or a day
//   of 0, ended so is no value: it is refused with a beep, the field shows that part again as it
//   holds it, selected, and the separator or Tab does nothing more (leaving the field still
//   leaves it);
// - in a value typed with separators, the digit right after the field moved on from a part by
//   itself (after the part's first digit: a "6" in the minutes, a "3" in the month) is that
//   part's second digit, and one that makes the part impossible is refused with a beep ("12:60",
//   "2024/31/1"), where Qt's field put it into the next part (12:06:00, 2024-03-11); where the
//   first separator comes only after that digit ("30:15"), the digit is taken back out of the
//   next part and refused then. Typed without separators, digits go on from part to part as
//   before ("2024315" is 2024-03-15, "930" 09:30);
// - a digit that would make its part impossible (a 13th month, the 30th of February, a 25th hour,
//   a third digit of a year that no year of the field's range begins with, a digit after the full
//   last part) is refused with a beep (Prompt::beep), the same way in every field: Qt's field
//   refused some without a sign and turned others into the nearest date;
// - a Tab in a field that shows no digits leaves it, where Qt's field would keep it;
// - a digit typed into a field that shows no date or time (one without a value, or whose text was
//   erased) starts from a value: startEmpty, when given, gives the field one where it holds none
//   (a date field without a date starts from today); otherwise the field shows the value it holds
//   again. The digit then goes into the first part;
// - startEmpty is given for a field that may hold no value (its smallest value, shown blank): a
//   text erased from it, by keys or with 剪切 or 删除 from its own menu, is no value once the field
//   is read or left. Any other field erased shows its value again there;
// - what is being typed is taken (or refused) before anything reads the field, in every part:
//   a year of two digits, and a part Qt's field holds as unfinished while it may still get a
//   second digit (a day of 1 to 3, a month of 1, an hour of 0 to 2, a minute or a second of 0 to 5),
//   which the field itself is asked to read, as when it is left. So it is before the field is left,
//   before Enter (a dialog's default button), the arrows, Home, End, the steps, the mouse wheel and
//   a click on the field's buttons, and before a shortcut (a button's Alt+letter, a command's
//   Ctrl+key) acts; a key, shortcut, notch or click that comes with a part refused is refused with
//   it. What reads the field without taking the focus from it (a tool bar's button, a menu's
//   command, closing the window, printing) takes it first through TakeTypedDateTimes; so do the
//   commands of a dialog's buttons, whose click took the focus: a part refused as it left stops
//   that click's command. A menu opened over the field (the main window's or the field's own)
//   and closed again leaves the typing as it was, for the command chosen to take. Qt's field
//   showed "25年2月3日" while it held 2024, and a save stored that; it took "1985/6/2" as the 1st
//   of June until the field was left;
// - a day the field changes by itself, which nobody typed (the 29th of February once a year
//   without one is typed, of four digits or of two taken at a separator or a Tab, the 31st once a
//   month of 30 days), is shown and the typing goes on ("25/3/1" is the 1st of March 2025); a day
//   left so is refused by the next read: a beep, the day selected; the read after takes it;
// - a refusal in a field that showed no value before the typing gave it one (a date field without
//   a date) gives it back without one, until a part typed has been taken.
// Everything else (the calendar, a drag that selects, the steps from a year held) works as before.
void EnableSectionTyping(QDateTimeEdit* field, std::function<void()> startEmpty = {});

// Takes what is still being typed into the date and time fields of window (or into window, a
// field), as if each were left: a year of two digits becomes its year, a part still unfinished is
// read. False when something typed was refused (also as the click that called this took the focus
// from the field): a beep, and the field shows its value again, the focus on the part refused; the
// caller then reads nothing.
bool TakeTypedDateTimes(QWidget* window);
