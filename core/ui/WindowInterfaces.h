#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSetModel;
class TLazyConnection;

// The small typed interfaces through which a window speaks to a window the window registry handed
// out. A window implements the ones it answers to (besides its QWidget base); the caller asks for
// one with windowAs<I>(w) and does nothing when the window does not implement it, as it does when
// the form is not registered. A test stands a stub implementing the same interface in the form's
// place.
//
// The compiler checks every call: a renamed member breaks the build instead of doing nothing.

// The window w seen through interface I; nullptr when it does not implement I (or w is null).
template <class I>
I* windowAs(QObject* w)
{
    return dynamic_cast<I*>(w);
}

// A window that shows one record by its key: the record editors, the action editor, the attachment
// dialog. key -1 starts a new record. False when the record was not shown (a save the user asked
// for failed, or a load is running already).
class IRecordWindow {
public:
    virtual ~IRecordWindow() = default;
    virtual bool LoadRecord(int key) = 0;
};

// A record editor that takes the owners of a new record from its opener after LoadRecord(-1).
// An editor without one of these links ignores its preset.
class IRecordPreset {
public:
    virtual ~IRecordPreset() = default;
    virtual void PresetCustomer(int key) = 0;
    virtual void PresetCorrMan(int key) { (void)key; }
    virtual void PresetProject(int key) { (void)key; }
    virtual void PresetContract(int key) { (void)key; }
};

// An editor that is told the day of a new record (the calendar's selected day).
class IDatedEditor {
public:
    virtual ~IDatedEditor() = default;
    virtual void SetDoDate(const QDate& date) = 0;
};

// A window that announces each successful save: SetOnSaved replaces what ran before; an empty
// function runs nothing. A caller whose callback touches a window that may close holds it in a
// QPointer (see refreshOf).
class ISavedNotify {
public:
    virtual ~ISavedNotify() = default;
    virtual void SetOnSaved(std::function<void()> onSaved) = 0;
};

// For a window that announces its saves with a signal of its own: points that signal at onSaved,
// replacing the connection kept in *connection.
template <class Window>
void ConnectOnSaved(Window* window, void (Window::*signal)(), QMetaObject::Connection* connection,
                    std::function<void()> onSaved)
{
    QObject::disconnect(*connection);
    *connection = onSaved ? QObject::connect(window, signal, window, std::move(onSaved)) : QMetaObject::Connection();
}

// The main window's 保存(&S) and 刷新(&R), handed to the active child window.
class IChildCommands {
public:
    virtual ~IChildCommands() = default;
    virtual void RefreshData() = 0;
    // Windows that hold no record of their own to save leave it empty.
    virtual void SaveData() {}
};

// A list window with its views on the tab bar "TabControl1": the main window sets the tab quietly
// (SetViewTab) and then runs the view once through TabControl1Change.
class IViewTabs {
public:
    virtual ~IViewTabs() = default;
    // Shows tab `index` without running its view: the tab's change signals stay blocked.
    virtual void SetViewTab(int index) = 0;
    virtual void TabControl1Change() = 0;
};

// The function that refreshes w (IChildCommands::RefreshData) while w exists; an empty function
// when w is null or has nothing to refresh.
std::function<void()> refreshOf(QObject* w);

// A window that acts on records chosen elsewhere: the composition window and the envelope printing
// take the keys of contact persons and customers as decimal texts. A window that takes only
// contact persons ignores customers.
class IIdReceiver {
public:
    virtual ~IIdReceiver() = default;
    virtual void SetContactIds(const QStringList& ids) = 0;
    virtual void SetCustomerIds(const QStringList& ids) { (void)ids; }
};

// The composition window's channel: 0 e-mail, 1 short message, 2 fax.
class IChannelWindow {
public:
    virtual ~IChannelWindow() = default;
    virtual void SetChannel(int channel) = 0;
};

// The import and export dialogs: which kind of record they move, and for an export the keys of the
// records to write (empty: the dialog asks itself).
class ITransferDialog {
public:
    virtual ~ITransferDialog() = default;
    virtual void SetTransferKind(int kind) = 0;
    virtual void SetSourceIds(const QStringList& ids) { (void)ids; }
};

// The summary printing window: one record of a summary kind (0 customer, 1 contact person,
// 2 project, 3 contract, 4 action).
class ISummaryPrint {
public:
    virtual ~ISummaryPrint() = default;
    virtual void SetSummaryRecord(int recordId, int summaryKind) = 0;
};

// A picker of records (customers, contact persons, projects, contracts): after it was accepted,
// the one record chosen, or in multi-select mode the keys of all chosen rows in list order.
class IRecordPicker {
public:
    virtual ~IRecordPicker() = default;
    virtual int selectedId() const = 0;        // -1: no pick
    virtual QString selectedName() const = 0;
    virtual QStringList selectedIds() const = 0;
    virtual void SetMultiSelect(bool on) = 0;
};

// A dialog with pages (the options): the page it opens on.
class IPagedDialog {
public:
    virtual ~IPagedDialog() = default;
    virtual void SetActivePageIndex(int page) = 0;
};

// The options dialog's page "信封打印", where the envelope windows open it.
constexpr int EnvelopeOptionsPage = 3;

// The editor of one keyword table (the information library's categories): the table it edits, and
// after it closed the name typed last.
class ICategoryEditor {
public:
    virtual ~ICategoryEditor() = default;
    struct Table {
        TLazyConnection* connection = nullptr;
        QString connectionString;
        QString tableName;
        QString nameFieldName;
        TDataSetModel* dataSet = nullptr;
        QString labelCaption;
    };
    virtual void SetCategoryTable(const Table& table) = 0;
    virtual QString EditText() const = 0;
};
