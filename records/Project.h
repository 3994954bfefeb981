#pragma once

#include "RecordListWindow.h"

class QAction;
class QLabel;
class QPlainTextEdit;

// Which of the five process commands a project in a process state offers: 启动, 暂缓, 继续, 完成,
// 失败. Not started (1): start, continue, complete, fail; in progress (2): pause, complete, fail;
// paused (3): continue, complete, fail; won (4), lost (5) and any other value: none.
struct ProjectProcessCommands {
    bool start = false;
    bool pause = false;
    bool resume = false;
    bool complete = false;
    bool fail = false;

    static ProjectProcessCommands forProcess(int process);
    bool operator==(const ProjectProcessCommands&) const = default;
};

// "项目列表": the list window of the sales projects, and where all work on projects starts.
//
// Views (tabs): 正在进行的项目, 已经丢失的项目, 已经成功的项目, by customer, 所有项目, and the
// result of 查找项目. The list joins the keyword tables and the customer outward from the
// projects, so a project whose customer or keyword rows are gone is listed with empty cells.
// The process commands move one project between the states; its row keeps its place until the
// next reload even when it no longer fits the view. Commands that open windows of other parts of
// the program stay disabled while those windows are not part of the build.
class TfrmProject : public RecordListWindow {
    Q_OBJECT
public:
    // The process states the list's commands write.
    enum Process { NotStarted = 1, InProgress = 2, Paused = 3, Succeeded = 4, Failed = 5 };

    explicit TfrmProject(QWidget* parent = nullptr);

    // What the command states read of the one selected record, by its key (":ID").
    static QString StateStatement();

    QLabel* lblImportantCustomer;
    QLabel* lblImportantCorrMan;
    QLabel* lblProcess;
    QPlainTextEdit* mmoRemark;

    QAction* acnNew;
    QAction* acnDelete;
    QAction* acnEdit;
    QAction* acnPrint;
    QAction* acnNewAction;
    QAction* acnNewContract;
    QAction* acnStart;
    QAction* acnPause;
    QAction* acnContinue;
    QAction* acnComplete;
    QAction* acnFailed;
    QAction* acnValid;
    QAction* acnImport;
    QAction* acnExport;
    QAction* acnProperty;

protected:
    void clearSummary() override;
    bool readSummary(int id) override;
    void UpdateCommandStates(int selectedCount) override;

private:
    QWidget* buildSummary();
    void openProjectEditor(int id);
    // Writes the process of the first selected project and shows it in its row; a refusal of the
    // database is shown with its reason and the row stays as it was.
    void setProcess(int process);
};
