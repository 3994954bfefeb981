/*
 * Sets up the common-tools list window and its editor from specs built over the CommonTools table,
 * and starts a tool on a double click. Both classes take the CommonTools and CommonToolsType data
 * sets from DataModuleResourceData; the editor adds a browse button beside the path field.
 */
#include "InfoCommonTools.h"

#include "DataModuleResourceData.h"
#include "DesktopOpener.h"
#include "ProcessStarter.h"
#include "Prompt.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>

namespace {

InfoTable toolsTable()
{
    // The last three entries all name CommonToolsType; the path column sits where the value column
    // goes.
    return {QStringLiteral("CommonTools"),       QStringLiteral("CommonToolsID"),
            QStringLiteral("CommonToolsName"),   QStringLiteral("CommonToolsFilePath"),
            QStringLiteral("CommonToolsRemark"), QStringLiteral("CommonToolsType"),
            QStringLiteral("CommonToolsType"),   QStringLiteral("CommonToolsType")};
}

InfoListSpec toolsSpec()
{
    InfoListSpec s;
    s.data = toolsTable();
    s.objectName = QStringLiteral("frmInfoCommonTools");
    s.caption = QStringLiteral("常用工具软件");
    s.gridName = QStringLiteral("DBGrid_CommonTools");
    s.gridColumns = QStringList{"Up_Type", "CommonToolsName", "CommonToolsFilePath", "CommonToolsRemark"};
    s.typeCaption = QStringLiteral("工具类别：");
    s.searchCaption1 = QStringLiteral("名称：");
    s.searchField1 = QStringLiteral("CommonToolsName");
    s.searchCaption2 = QStringLiteral("说明：");
    s.searchField2 = QStringLiteral("CommonToolsRemark");
    s.badTypeMessage = QStringLiteral("您填写的工具分类不存在，请重新确认！");
    s.notFoundMessage = QStringLiteral("没有找到符合条件的记录");
    s.deletePrefix = QStringLiteral("您确定要删除工具:");
    s.deleteSuffix = QStringLiteral("吗？");
    return s;
}

InfoListPropertySpec toolsPropertySpec()
{
    InfoListPropertySpec s;
    s.data = toolsTable();
    s.objectName = QStringLiteral("frmInfoCommonToolsProperty");
    s.caption = QStringLiteral("常用工具");
    s.nameCaption = QStringLiteral("名称(&U)：");
    s.valueCaption = QStringLiteral("工具(&Z)：");
    s.typeCaption = QStringLiteral("分类(&S)：");
    s.remarkCaption = QStringLiteral("说明(&K)：");
    s.nameMissing = QStringLiteral("请填写名称！");
    s.valueMissing = QStringLiteral("请选择工具！");
    s.typeMissing = QStringLiteral("请选择分类！");
    s.typeEditorCaption = QStringLiteral("工具分类");
    s.remarkNeverNull = true;
    s.refillListTypes = false;
    s.selectEditedType = false;
    return s;
}

} // namespace

TfrmInfoCommonTools::TfrmInfoCommonTools(QWidget* parent)
    : TInfoListWindow(toolsSpec(), &DataModuleResourceData->ADOQuery_CommonTools,
                      &DataModuleResourceData->ADOQuery_CommonToolsType, parent)
{
}

TfrmInfoListProperty* TfrmInfoCommonTools::createEditor()
{
    return new TfrmInfoCommonToolsProperty(this);
}

void TfrmInfoCommonTools::recordDoubleClicked(int record)
{
    // Reads the path column of the double-clicked record.
    StartShortcut(m_dataSet->text(record, QStringLiteral("CommonToolsFilePath")), this);
}

bool TfrmInfoCommonTools::StartShortcut(const QString& path, QWidget* parent)
{
    const QFileInfo info(path);
    // An empty path is reported with the same message as a missing one.
    if (path.isEmpty() || !info.exists()) {
        Prompt::information(QStringLiteral("找不到“") + path + QStringLiteral("”，请检查工具路径！"), parent);
        return false;
    }
    // An executable regular file starts detached with no arguments and its own folder as working
    // directory; anything else that exists, such as a document or folder, goes to DesktopOpener.
    const bool started = info.isFile() && info.isExecutable()
                             ? ProcessStarter::startDetached(info.absoluteFilePath(), {}, info.absolutePath())
                             : DesktopOpener::open(info.absoluteFilePath());
    if (!started)
        Prompt::information(QStringLiteral("无法启动“") + path + QStringLiteral("”！"), parent);
    return started;
}

TfrmInfoCommonToolsProperty::TfrmInfoCommonToolsProperty(QWidget* parent)
    : TfrmInfoListProperty(toolsPropertySpec(), &DataModuleResourceData->ADOQuery_CommonTools,
                           &DataModuleResourceData->ADOQuery_CommonToolsType, parent)
{
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    addBesideValue(btnBrowse);
    connect(btnBrowse, &QToolButton::clicked, this, [this] {
        // The dialog opens in the folder of the path now in the field.
        const QString file = Prompt::openFileName(QStringLiteral("选择工具"), QFileInfo(LabeledEdit1->text()).absolutePath(),
                                                  {}, this);
        // A cancelled dialog leaves the file chosen before in this editor (none at first).
        if (!file.isEmpty())
            m_chosen = file;
        // Runs on cancel too, so a path typed by hand is replaced by the last one chosen here, or
        // by empty text if none was chosen yet.
        LabeledEdit1->setText(m_chosen);
    });
}
