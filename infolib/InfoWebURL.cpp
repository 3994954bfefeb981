/*
 * Lists web addresses through the shared information-list window and editor, both built from specs
 * that name the WebURL table, its columns and the captions. A double click on a grid row, or on
 * the editor's address box, opens that address on the desktop. The import first asks for a
 * category through TfrmGetWebURLType and reads the favourites folder and the browser bookmark
 * files. It then inserts, in one transaction, each address not yet listed, shortening long names
 * to the column's length. Finally it requeries the list, reports skipped and shortened entries and
 * shows the count added.
 */
#include "InfoWebURL.h"

#include "DataModuleResourceData.h"
#include "ResourceDataControls.h"
#include "DbQuery.h"
#include "DesktopOpener.h"
#include "EditCategoryTable.h"
#include "Favorites.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "Prompt.h"
#include "ViewOnlyData.h"
#include "SettingsStore.h"
#include "StatusText.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

namespace {

// The list window spec and the editor spec both take this table, so they name the same columns.
InfoTable webTable()
{
    return {QStringLiteral("WebURL"),       QStringLiteral("WebURLID"),     QStringLiteral("WebURLName"),
            QStringLiteral("WebURLAddress"), QStringLiteral("WebURLRemark"), QStringLiteral("WebURLType"),
            QStringLiteral("WebURLType"),    QStringLiteral("WebURLType")};
}

InfoListSpec webSpec()
{
    InfoListSpec s;
    s.data = webTable();
    s.objectName = QStringLiteral("frmInfoWebURL");
    s.caption = QStringLiteral("常用网址");
    s.gridName = QStringLiteral("DBGrid_WebURL");
    s.gridColumns = QStringList{"up_Type", "WebURLName", "WebURLAddress", "WebURLRemark"};
    s.typeCaption = QStringLiteral("网址类别：");
    s.searchCaption1 = QStringLiteral("名称：");
    s.searchField1 = QStringLiteral("WebURLName");
    s.searchCaption2 = QStringLiteral("地址：");
    s.searchField2 = QStringLiteral("WebURLAddress");
    s.badTypeMessage = QStringLiteral("您填写的网址分类不存在，请重新确认！");
    s.notFoundMessage = QStringLiteral("没有找到符合条件的记录");
    s.deletePrefix = QStringLiteral("您确定要删除常用网址:");
    s.deleteSuffix = QStringLiteral("吗？");
    return s;
}

InfoListPropertySpec webPropertySpec()
{
    InfoListPropertySpec s;
    s.data = webTable();
    s.objectName = QStringLiteral("frmInfoWebURLProperty");
    s.caption = QStringLiteral("常用网址");
    s.nameCaption = QStringLiteral("名称(&M)：");
    s.valueCaption = QStringLiteral("网址(&E)：");
    s.typeCaption = QStringLiteral("类别(&S)：");
    s.remarkCaption = QStringLiteral("说明(&G)：");
    s.nameMissing = QStringLiteral("请填写名称！");
    s.valueMissing = QStringLiteral("请填写网址！");
    s.typeMissing = QStringLiteral("请选择网址分类！");
    s.typeEditorCaption = QStringLiteral("网址分类");
    return s;
}

// The column holds names of up to 20 characters.
constexpr int NameLength = 20;
// An address longer than this is skipped on import rather than cut.
constexpr int AddressLength = 255;

// A name as the column takes it: its first NameLength characters, a character outside the basic
// plane counted as one and never cut in two.
QString storableName(const QString& name)
{
    // toUcs4 counts code points rather than UTF-16 units. A 25-character name containing two
    // characters outside the basic plane has a QString size of 27, yet returns its first 20 code
    // points intact. A 20-code-point name is returned unchanged even when its QString size is
    // larger.
    const QList<uint> chars = name.toUcs4();
    if (chars.size() <= NameLength)
        return name;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), NameLength);
}

} // namespace

TfrmInfoWebURL::TfrmInfoWebURL(QWidget* parent)
    : TInfoListWindow(webSpec(), &DataModuleResourceData->ADOQuery_WebURL, &DataModuleResourceData->ADOQuery_WebURLType,
                      parent)
{
    btnImport = InfoLibForm::newButton(QStringLiteral("导入"), QStringLiteral("btnImport"), this);
    // The button goes in at position 3 of the maintenance bar.
    maintenanceBar()->insertWidget(3, btnImport);
    connect(btnImport, &QPushButton::clicked, this, &TfrmInfoWebURL::ImportFavorites);
    // Importing writes the list: not into data that may only be viewed.
    btnImport->setEnabled(!ViewOnlyData::Active());
}

TfrmInfoListProperty* TfrmInfoWebURL::createEditor()
{
    return new TfrmInfoWebURLProperty(this);
}

void TfrmInfoWebURL::recordDoubleClicked(int record)
{
    // A blank address does nothing. Only a Failed result from the opener brings up the prompt.
    const QString address = m_dataSet->text(record, QStringLiteral("WebURLAddress"));
    if (!address.trimmed().isEmpty()
        && DesktopOpener::openWebAddress(address, this) == DesktopOpener::WebOpen::Failed)
        Prompt::information(QStringLiteral("无法打开网址！"), this);
}

void TfrmInfoWebURL::ImportFavorites()
{
    // The dialog lives in its own block, so it closes before the import starts. Cancelling returns
    // before anything is read or written.
    qint64 type = -1;
    {
        TfrmGetWebURLType ask(this);
        if (ask.exec() != QDialog::Accepted)
            return;
        type = ask.selectedType();
    }
    loadSearchTypes(); // the prompt may have edited the categories

    TfrmWaitForFavoritesWebURL wait(this);
    wait.show();
    // Processing events lets the wait window paint before the reading and inserting block the
    // event loop.
    QApplication::processEvents();
    // The folder comes from the settings, with a Favorites folder under the home directory as the
    // default.
    const QString folder = SettingsStore::value(QStringLiteral("Favorites/Folder"), QDir::home().filePath(QStringLiteral("Favorites")));
    Favorites::Found found;
    // If reading fails, nothing is written. The links that could not be read arrive in
    // found.skipped and are reported at the end.
    if (!Favorites::readAll(folder, Favorites::browserBookmarkFiles(QDir::homePath()), &found)) {
        wait.close();
        Prompt::information(QStringLiteral("访问收藏夹主键错误！"), this, QStringLiteral("提示信息"));
        return;
    }

    TLazyConnection* c = connection();
    QString error;
    int added = 0;
    QStringList skipped = found.skipped;
    QStringList shortened;
    if (c->Connect()) {
        // All inserts share one transaction. When it does not start, ok is false and the loop ends
        // at once.
        DbTransaction t(c);
        bool ok = t.isActive();
        DbQuery listed(c);
        // Both queries are prepared once before the loop and rebound for each link.
        listed.setSql(QStringLiteral("SELECT 1 FROM WebURL WHERE WebURLAddress = :Address LIMIT 1"));
        DbQuery insert(c);
        insert.setSql(QStringLiteral("INSERT INTO WebURL (WebURLName, WebURLAddress, WebURLType) "
                                     "VALUES (:Name, :Address, :Type)"));
        for (const Favorites::Link& link : std::as_const(found.links)) {
            if (!ok)
                break;
            // Overlong addresses are reported by their name in the skipped list.
            if (link.url.size() > AddressLength) {
                skipped << link.name;
                continue;
            }
            // Importing again adds only the addresses that are not listed yet.
            listed.bindPlainText(QStringLiteral("Address"), link.url);
            // A failed lookup records its error and reaches the break below; an address already
            // listed moves on to the next link.
            if (!(ok = listed.open()))
                error = listed.lastError();
            else if (listed.rowCount() > 0)
                continue;
            if (!ok)
                break;
            // A name is reported as shortened only after its insert succeeds.
            const QString name = storableName(link.name);
            insert.bindPlainText(QStringLiteral("Name"), name);
            insert.bindPlainText(QStringLiteral("Address"), link.url);
            insert.bindInteger(QStringLiteral("Type"), type);
            if (!(ok = insert.exec())) {
                error = insert.lastError();
            } else {
                ++added;
                if (name != link.name)
                    shortened << link.name;
            }
        }
        // Commit is tried only when every step succeeded; its failure takes the connection's
        // error.
        if (ok && !t.commit()) {
            ok = false;
            error = c->lastError();
        }
        // After any failure the count is reset to 0, so the status line reports nothing added.
        // When no step left an error text, as when the transaction did not start, the connection's
        // error is used.
        if (!ok) {
            added = 0;
            if (error.isEmpty())
                error = c->lastError();
        }
    } else {
        error = c->lastError();
    }
    wait.close();
    // The list is requeried even after a failure, so the grid shows what the database holds.
    if (!m_dataSet->requery())
        showDatabaseError(this, m_dataSet->lastError());
    UpdateCommands();
    // An error replaces the notes and the status line.
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        return;
    }
    QStringList notes;
    if (!skipped.isEmpty())
        notes << QStringLiteral("以下收藏无法读取，没有导入：\n") + skipped.join(QLatin1Char('\n'));
    // Both %1 take NameLength, so the note reads 20 in both places.
    if (!shortened.isEmpty())
        notes << QStringLiteral("以下收藏的名称超过%1个字，导入时只保留了前%1个字：\n").arg(NameLength)
                     + shortened.join(QLatin1Char('\n'));
    if (!notes.isEmpty())
        Prompt::information(notes.join(QStringLiteral("\n\n")), this);
    // The count covers inserted rows only: addresses already listed and skipped links are not
    // counted.
    ShowStatusText(QStringLiteral("导入") + QString::number(added) + QStringLiteral("条网址"));
}

TfrmInfoWebURLProperty::TfrmInfoWebURLProperty(QWidget* parent)
    : TfrmInfoListProperty(webPropertySpec(), &DataModuleResourceData->ADOQuery_WebURL,
                           &DataModuleResourceData->ADOQuery_WebURLType, parent)
{
    // Names typed in the editor are limited to NameLength, like imported names.
    LabeledEdit2->setMaxLength(NameLength);
    // The filter catches double clicks on the address box; eventFilter handles them.
    LabeledEdit1->installEventFilter(this);
}

bool TfrmInfoWebURLProperty::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a non-blank address opens it, and returning true keeps the edit from
    // handling that click. Any other event, including a double click on a blank address, goes to
    // the base filter.
    if (watched == LabeledEdit1 && event->type() == QEvent::MouseButtonDblClick
        && !LabeledEdit1->text().trimmed().isEmpty()) {
        if (DesktopOpener::openWebAddress(LabeledEdit1->text(), this) == DesktopOpener::WebOpen::Failed)
            Prompt::information(QStringLiteral("无法打开网址！"), this);
        return true;
    }
    return TfrmInfoListProperty::eventFilter(watched, event);
}

TfrmGetWebURLType::TfrmGetWebURLType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGetWebURLType"));
    setWindowTitle(QStringLiteral("选择网址类型"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(180);
    btnEditType = InfoLibForm::newButton(QStringLiteral("编辑分类"), QStringLiteral("btnEditType"), this);
    btnOK = InfoLibForm::newButton(QStringLiteral("确定"), QStringLiteral("btnOK"), this);
    btnOK->setDefault(true);
    btnCancel = InfoLibForm::newButton(QStringLiteral("取消"), QStringLiteral("btnCancel"), this);
    auto* form = new QFormLayout;
    auto* label = new QLabel(QStringLiteral("类别(&S)："), this);
    label->setBuddy(ComboBox1);
    form->addRow(label, ComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnEditType);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    loadTypes();

    // Reloading empties the selection, so the name returned by the category editor is selected
    // again by its text.
    connect(btnEditType, &QPushButton::clicked, this, [this] {
        TDataModuleResourceData* dm = DataModuleResourceData;
        const QString name = EditCategoryTable(&dm->ADOConnection_Main, {}, QStringLiteral("网址分类"),
                                               QStringLiteral("WebURLType"), QStringLiteral("WebURLType"),
                                               &dm->ADOQuery_WebURLType, this);
        loadTypes();
        InfoLibForm::selectText(ComboBox1, name);
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // loadTypes leaves no category chosen, so OK insists on a choice before accepting.
        if (ComboBox1->currentIndex() < 0) {
            Prompt::information(QStringLiteral("请选择网址分类！"), this);
            ComboBox1->setFocus();
            return;
        }
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGetWebURLType::loadTypes()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    // WebURLTypeID is passed as the key column; selectedType returns the current item's data as
    // that key.
    if (!ComboBoxLoadData(*dm, ComboBox1, &dm->ADOConnection_Main, {}, QStringLiteral("WebURLType"),
                              QStringLiteral("WebURLType"), false, QStringLiteral("WebURLTypeID"), false, {}))
        showDatabaseError(this, dm->lastError());
    // Nothing is preselected, so the user must pick the category the imports go into.
    ComboBox1->setCurrentIndex(-1);
}

qint64 TfrmGetWebURLType::selectedType() const
{
    return ComboBox1->currentData().toLongLong();
}

TfrmWaitForFavoritesWebURL::TfrmWaitForFavoritesWebURL(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmWaitForFavoritesWebURL"));
    setWindowTitle(QStringLiteral("网址导入"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("正在导入数据，请稍后...."), this);
    text->setObjectName(QStringLiteral("lblWait"));
    layout->addWidget(text);
}
