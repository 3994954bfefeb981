#pragma once

#include "PrintLetterStyle.h"

#include <QDialog>

class QAction;
class QMenu;
class QScrollArea;
class QStatusBar;

// "打印预览": the pages of a job on screen at a zoom, drawn by the same renderer as the printer.
// Each page is drawn when it first comes into view, so a long job opens at once.
class TfrmPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintPreview(QWidget* parent = nullptr);

    // The preview keeps its own copy of the tasks.
    void SetTasks(const TPrintLetterTasks& tasks);
    const TPrintLetterTasks& Tasks() const { return m_tasks; }

    static const int ZoomPercents[8];
    int ZoomIndex() const { return m_zoomIndex; }
    void SetZoomIndex(int index);
    // The pages as shown, for a look from tests: their count and their places in the scroll box.
    QList<QRect> PageRects() const;
    // Page p as drawn at the current zoom (drawn now when it was not yet).
    QImage PageImage(int page);

    QAction* acnFilePrint = nullptr;
    QAction* acnFilePrintSetup = nullptr;
    QAction* acnFilePrintOptions = nullptr;
    QAction* acnFileClose = nullptr;
    QAction* acnViewLarger = nullptr;
    QAction* acnViewSmaller = nullptr;
    QList<QAction*> acnViewSpecifiedSize;
    QAction* acnHelpHelp = nullptr;
    QAction* acnHelpSupport = nullptr;
    QAction* acnHelpAbout = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RenderLetters();
    void placePages();
    void UpdateCommands();

    TPrintLetterTasks m_tasks;
    TLetterSettings m_settings;
    int m_zoomIndex = 4;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* m_pages = nullptr;
    QMenu* miViewSpecifySize = nullptr;
    QStatusBar* sbrMain = nullptr;
};
