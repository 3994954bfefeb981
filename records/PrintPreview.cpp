/*
 * Shows a job's envelope pages in a dialog at one of eight zooms. SetTasks copies the tasks, and
 * each showing starts at 100%. Each zoom or envelope-settings change runs RenderLetters, which
 * reloads the settings, replaces the page widgets and lays them out with placePages. Each page
 * view draws its image on first paint and keeps it until it is replaced.
 */
#include "PrintPreview.h"

#include "LetterPrinter.h"
#include "LetterRenderer.h"
#include "PrintLetterStatus.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Vertical pixels left below each page, so page p starts at (page height + 50) × p.
constexpr int PageGap = 50;

// One page: drawn the first time it is painted, kept until the zoom or the settings change.
class LetterPageView : public QWidget {
public:
    // The tasks and settings pointers reach the preview's own members. RenderLetters deletes every
    // page view before it reloads the settings they point at.
    LetterPageView(const TPrintLetterTasks* tasks, const TLetterSettings* settings, int page, int zoom, QWidget* parent)
        : QWidget(parent), m_tasks(tasks), m_settings(settings), m_page(page), m_zoom(zoom)
    {
        setObjectName(QStringLiteral("pnlPage%1").arg(page + 1));
        // The page takes its full size at this zoom up front, so the scroll extent is known before
        // any page is drawn.
        setFixedSize(LetterPagePixels(*settings, logicalDpiX(), zoom));
    }
    const QImage& image()
    {
        // A null image means not yet drawn: the first paint or PageImage call renders it, and
        // later calls reuse it.
        if (m_image.isNull())
            m_image = RenderLetterPage(*m_tasks, m_page, *m_settings, logicalDpiX(), m_zoom);
        return m_image;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image());
    }

private:
    const TPrintLetterTasks* m_tasks;
    const TLetterSettings* m_settings;
    int m_page;
    int m_zoom;
    QImage m_image;
};

} // namespace

// Index 4 is 100%, where the preview starts. Larger and smaller move one step along this table and
// stop at 10% and 300%.
const int TfrmPrintPreview::ZoomPercents[8] = {10, 30, 50, 80, 100, 150, 200, 300};

TfrmPrintPreview::TfrmPrintPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowState(windowState() | Qt::WindowMaximized);

    // Makes a named action with a status hint, wires its trigger and adds it to the dialog so its
    // shortcut works in this window.
    auto action = [this](const char* name, const QString& caption, const QString& hint, auto slot) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    acnFilePrint = action("acnFilePrint", QStringLiteral("打印(&P)"), QStringLiteral("开始打印"), [this] {
        // The preview's copy of the tasks is handed over. PrintTasks refuses an empty list, or a
        // batch while another still runs, and tells the user in the latter case.
        TfrmPrintLetterStatus::PrintTasks(m_tasks, this);
    });
    acnFilePrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    acnFilePrint->setIconText(QStringLiteral("开始打印"));
    acnFilePrintSetup = action("acnFilePrintSetup", QStringLiteral("打印设置(&S)..."), QStringLiteral("打印设置"),
                               [this] { LetterPrinter::Setup(this); });
    acnFilePrintOptions = action("acnFilePrintOptions", QStringLiteral("信封设置(&L)..."), QStringLiteral("信封设置"), [this] {
        LetterPrinter::ShowEnvelopeOptions(this);
        // The envelope settings may have changed, so the pages are rebuilt from freshly loaded
        // settings.
        RenderLetters();
    });
    acnFileClose = action("acnFileClose", QStringLiteral("退出(&X)"), QStringLiteral("退出"), [this] { close(); });
    acnFileClose->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    acnViewLarger = action("acnViewLarger", QStringLiteral("放大(&L)"), QStringLiteral("放大预览"), [this] {
        if (m_zoomIndex < 7)
            SetZoomIndex(m_zoomIndex + 1);
    });
    acnViewLarger->setIconText(QStringLiteral("放大预览"));
    acnViewSmaller = action("acnViewSmaller", QStringLiteral("缩小(&S)"), QStringLiteral("缩小预览"), [this] {
        if (m_zoomIndex > 0)
            SetZoomIndex(m_zoomIndex - 1);
    });
    acnViewSmaller->setIconText(QStringLiteral("缩小预览"));
    for (int i = 0; i < 8; ++i) {
        QAction* a = action(qPrintable(QStringLiteral("acnViewSpecifiedSize%1").arg(i + 1)),
                            QStringLiteral("%1%").arg(ZoomPercents[i]), QString(), [this, i] { SetZoomIndex(i); });
        a->setCheckable(true);
        acnViewSpecifiedSize << a;
    }
    acnHelpHelp = action("acnHelpHelp", QStringLiteral("在线帮助(&H)..."), QString(), [] { LetterPrinter::OpenHelp(); });
    acnHelpHelp->setShortcut(QKeySequence(Qt::Key_F1));
    acnHelpSupport = action("acnHelpSupport", QStringLiteral("技术支持(&S)"), QString(), [] { LetterPrinter::MailSupport(); });
    acnHelpAbout = action("acnHelpAbout", QStringLiteral("关于(&A)..."), QString(), [] { LetterPrinter::ShowAbout(); });

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({acnFilePrint, acnFilePrintSetup, acnFilePrintOptions});
    file->addSeparator();
    file->addAction(acnFileClose);
    QMenu* view = bar->addMenu(QStringLiteral("查看(&V)"));
    view->addActions({acnViewLarger, acnViewSmaller});
    miViewSpecifySize = view->addMenu(QStringLiteral("指定大小(&P)"));
    miViewSpecifySize->setObjectName(QStringLiteral("miViewSpecifySize"));
    miViewSpecifySize->addActions(acnViewSpecifiedSize);
    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->addActions({acnHelpHelp, acnHelpSupport, acnHelpAbout});
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({acnFilePrint, acnViewLarger, acnViewSmaller, acnFileClose});

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // The scroll area owns this panel. Its size is set by placePages, not by a layout, so the
    // scroll bars follow the pages.
    m_pages = new QWidget;
    m_pages->setObjectName(QStringLiteral("pnlPages"));
    ScrollBox1->setWidget(m_pages);
    sbrMain = new QStatusBar(this);
    sbrMain->setObjectName(QStringLiteral("sbrMain"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(tools);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(sbrMain);
    resize(900, 700);
    UpdateCommands();
}

void TfrmPrintPreview::SetTasks(const TPrintLetterTasks& tasks)
{
    m_tasks = tasks;
    UpdateCommands();
}

void TfrmPrintPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Setting -1 first makes SetZoomIndex(4) differ from the stored index, so each showing
    // re-renders at 100% even when the zoom was already 4.
    m_zoomIndex = -1;
    SetZoomIndex(4);
}

void TfrmPrintPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placePages();
}

void TfrmPrintPreview::SetZoomIndex(int index)
{
    if (index < 0 || index > 7 || index == m_zoomIndex)
        return;
    m_zoomIndex = index;
    UpdateCommands();
    RenderLetters();
}

void TfrmPrintPreview::UpdateCommands()
{
    const bool any = !m_tasks.isEmpty();
    acnFilePrint->setEnabled(any);
    acnViewLarger->setEnabled(any && m_zoomIndex < 7);
    acnViewSmaller->setEnabled(any && m_zoomIndex > 0);
    miViewSpecifySize->setEnabled(any);
    for (int i = 0; i < acnViewSpecifiedSize.size(); ++i)
        acnViewSpecifiedSize.at(i)->setChecked(i == m_zoomIndex);
}

void TfrmPrintPreview::RenderLetters()
{
    // Old pages are deleted at once, not later, so placePages and PageImage never find them among
    // the panel's children.
    for (QWidget* page : m_pages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete page;
    QString error;
    // On failure the old pages are already gone, so the panel stays empty and the error stays in
    // the status bar.
    if (!LoadPrintLetterSettings(dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr, &m_settings, &error)) {
        sbrMain->showMessage(error);
        m_pages->resize(0, 0);
        return;
    }
    const int pages = LetterPageCount(m_settings, int(m_tasks.size()));
    for (int p = 0; p < pages; ++p)
        new LetterPageView(&m_tasks, &m_settings, p, ZoomPercents[std::max(0, m_zoomIndex)], m_pages);
    sbrMain->showMessage(QStringLiteral("共 %1 页").arg(pages));
    placePages();
}

void TfrmPrintPreview::placePages()
{
    const QList<QWidget*> pages = m_pages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (pages.isEmpty()) {
        m_pages->resize(0, 0);
        return;
    }
    // Every page shares the first page's size, since all were made with the same settings and
    // zoom.
    const QSize size = pages.first()->size();
    const int boxWidth = ScrollBox1->viewport()->width();
    // Example: a 1000-pixel viewport and an 800-pixel page give left = 100. A page wider than the
    // viewport starts at 0 and the box scrolls. resizeEvent reruns this to recentre.
    const int left = boxWidth > size.width() ? (boxWidth - size.width()) / 2 : 0;
    for (int p = 0; p < pages.size(); ++p) {
        pages.at(p)->move(left, (size.height() + PageGap) * p);
        pages.at(p)->show();
    }
    // With 400-pixel pages, three pages make the panel 1350 high, the gap after the last page
    // included.
    m_pages->resize(std::max(boxWidth, size.width()), (size.height() + PageGap) * int(pages.size()));
}

QList<QRect> TfrmPrintPreview::PageRects() const
{
    QList<QRect> rects;
    for (QWidget* page : m_pages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        rects << page->geometry();
    return rects;
}

QImage TfrmPrintPreview::PageImage(int page)
{
    const QList<QWidget*> pages = m_pages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (page < 0 || page >= pages.size())
        return {};
    // The cast holds because RenderLetters adds only LetterPageView children, in page order, and
    // findChildren returns them in creation order.
    return static_cast<LetterPageView*>(pages.at(page))->image();
}
