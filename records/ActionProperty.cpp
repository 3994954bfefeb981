/*
 * The action editor: one dialog with a general tab and a recurrence tab that shows a single
 * Action_1 row and writes it back. LoadAction must come first. It resets every field and then
 * reads the row, so presets from the calling window (SetDoDate, PresetCustomer and the others)
 * only hold when called after it. exec refuses to show when that load failed. ActionId, FatherId
 * and TemplateId carry the keys between loading and saving. OK runs ValidateAndSaveAction, which
 * checks the input, builds the "field=value" lines, calls SaveAction and emits OnSaved. The
 * related combos and keyword combos carry record keys as item data, and NoneId marks an entry that
 * links nothing.
 */
#include "ActionProperty.h"

#include "ActionMethod.h"
#include "ActionRecurrence.h"
#include "ActionTemplateLookForList.h"
#include "Clock.h"
#include "Common.h"
#include "DateTimeTyping.h"
#include "DbConversions.h"
#include "DbQuery.h"
#include "FormNames.h"
#include "KeywordComboEntry.h"
#include "KeywordCombos.h"
#include "Prompt.h"
#include "RecordValues.h"
#include "ViewOnlyData.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {
// The entry that links nothing; it carries NoneId. A linked related combo holds the record first
// and this entry last; an unlinked one holds only this entry.
const QString NoneEntry = QStringLiteral("-- 选择 --");
const QString NoTemplate = QStringLiteral("（没有设置模板）");

// Minutes per unit of cbxWarningSpaceUnit: 分钟, 小时, 天.
constexpr int UnitMinutes[] = {1, 60, 1440};

// The trimmed value of a field from the "field=value" lines.
QString value(const QStringList& values, const char* name)
{
    return RecordValues::value(values, QString::fromLatin1(name)).trimmed();
}

// The fallback covers text that does not parse and numbers outside int. For example, "" and
// "3000000000" both give the fallback, while "42" gives 42.
int wholeNumber(const QString& text, int fallback)
{
    qint64 n = 0;
    if (!DbConversions::parseWholeNumber(text.trimmed(), &n) || n < INT_MIN || n > INT_MAX)
        return fallback;
    return int(n);
}

// The fallback is used when the stored text is not a date and time that DbConversions can parse.
QDateTime dateTimeOr(const QString& text, const QDateTime& fallback)
{
    QDateTime moment;
    return DbConversions::parseDateTime(text, &moment) ? moment : fallback;
}

// The number typed into a digits-only edit: 0 when empty, LLONG_MAX when it is too long to hold.
qint64 typedNumber(const QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // For example, "12" gives 12, "" gives 0, and twenty digits make toLongLong fail and give
    // LLONG_MAX. The range checks then refuse that value instead of letting it wrap.
    return ok ? n : text.isEmpty() ? 0 : LLONG_MAX;
}

// The key an entry carries (NoneId when it carries none).
int objectIdAt(const QComboBox* combo)
{
    // Reads the current entry only.
    const QVariant data = combo->currentData();
    return data.isValid() ? data.toInt() : NoneId;
}

QString recordName(QString (TdmeDatabase::*reader)(int), int key)
{
    // Calls the named reader of the data module; with no module the name is empty.
    return dmeDatabase ? (dmeDatabase->*reader)(key) : QString();
}

QString yesNo(bool on)
{
    // Flags are written as 1 or 0.
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// An edit for a whole number with a small up-down beside it; digits and Backspace only.
QWidget* withUpDown(QLineEdit* edit, int minimum, QWidget* parent)
{
    // Only digits can be typed; the empty text is allowed and is read as 0 by typedNumber.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaximumWidth(70);
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    for (int delta : {1, -1}) {
        auto* b = new QToolButton(box);
        // The arrows take their names from the edit's name without its first three characters. For
        // example, edtRedoStep gives udRedoStepUp and udRedoStepDown.
        b->setObjectName(QStringLiteral("ud") + edit->objectName().mid(3) + (delta > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
        b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        // The arrows never take the focus, so clicking them leaves it in the edit.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, edit, [edit, delta, minimum] {
            // The step is clamped between minimum and INT_MAX. An empty edit counts as 0, so Up on
            // an empty step field with minimum 1 gives 1, and Down on 1 stays 1.
            const qint64 n = qBound(qint64(minimum), edit->text().toLongLong() + delta, qint64(INT_MAX));
            edit->setText(QString::number(n));
        });
        arrows->addWidget(b);
    }
    row->addLayout(arrows);
    row->addStretch();
    return box;
}

QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // The buddy makes the label's & shortcut move the focus to its field.
    l->setBuddy(buddy);
    return l;
}

// The check entries of the recurrence condition list for a mode. An entry's position is its
// position in the RedoCondition flag string: 24 hours for daily, 7 days from Sunday for weekly, 31
// days for monthly, 366 days for yearly and none for mode 0.
QStringList conditionItems(int mode)
{
    QStringList items;
    switch (mode) {
    case ActionRecurrence::Daily:
        for (int h = 0; h < 24; ++h)
            items << QString::number(h) + QStringLiteral("时");
        break;
    case ActionRecurrence::Weekly:
        items = {QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                 QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六")};
        break;
    case ActionRecurrence::Monthly:
        for (int d = 1; d <= 31; ++d)
            items << QStringLiteral("第") + QString::number(d) + QStringLiteral("日");
        break;
    case ActionRecurrence::Yearly: {
        // The days of a leap year, so that slot 60 is 29 February in every year.
        const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int m = 0; m < 12; ++m)
            for (int d = 1; d <= monthDays[m]; ++d)
                items << QString::number(m + 1) + QStringLiteral("月") + QString::number(d) + QStringLiteral("日");
        break;
    }
    default:
        break;
    }
    return items;
}
} // namespace

// Builds both tabs and the buttons, wires the handlers and opens as a new action.
TfrmActionProperty::TfrmActionProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmActionProperty"));
    pclAll = new QTabWidget(this);
    pclAll->setObjectName(QStringLiteral("pclAll"));
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tshGeneral"));
    auto* redo = new QWidget;
    redo->setObjectName(QStringLiteral("tshRedo"));
    buildGeneralPage(general);
    buildRedoPage(redo);
    pclAll->addTab(general, QStringLiteral("常规"));
    pclAll->addTab(redo, QStringLiteral("循环"));

    bbnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    bbnOk->setObjectName(QStringLiteral("bbnOk"));
    bbnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbnCancel->setObjectName(QStringLiteral("bbnCancel"));
    // Enter moves between fields; only a click (or Enter on the button itself) saves.
    for (QPushButton* b : {bbnOk, bbnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbnOk);
    buttons->addWidget(bbnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pclAll);
    layout->addLayout(buttons);

    // The dialog closes only after a successful save; a refused or failed save leaves it open with
    // the input.
    connect(bbnOk, &QPushButton::clicked, this, [this] {
        if (ValidateAndSaveAction())
            accept();
    });
    // Cancel closes without a question, whatever was changed.
    connect(bbnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The filter goes on every child that exists at this point, so eventFilter sees Enter and
    // Delete in all fields. The tab pages must therefore be built before this loop.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // QTimeEdit derives from QDateTimeEdit, so the time field goes through the same typing setup
    // as the three date fields.
    for (QDateTimeEdit* field : {dtpDoDate, static_cast<QDateTimeEdit*>(dtpDoTime), dtpRedoBeginDate, dtpRedoEndDate})
        EnableSectionTyping(field);
    resize(560, 560);
    // Every field starts from the new-action state.
    LoadAction(-1);
}

void TfrmActionProperty::buildGeneralPage(QWidget* page)
{
    edtSubject = new QLineEdit(page);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));

    gbxTime = new QGroupBox(QStringLiteral("时间"), page);
    gbxTime->setObjectName(QStringLiteral("gbxTime"));
    dtpDoDate = new QDateTimeEdit(gbxTime);
    dtpDoDate->setObjectName(QStringLiteral("dtpDoDate"));
    dtpDoDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDoDate->setCalendarPopup(true);
    cbxDoTime = new QCheckBox(QStringLiteral("控制时间"), gbxTime);
    cbxDoTime->setObjectName(QStringLiteral("cbxDoTime"));
    dtpDoTime = new QTimeEdit(gbxTime);
    dtpDoTime->setObjectName(QStringLiteral("dtpDoTime"));
    dtpDoTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cbxWarningSpace = new QCheckBox(QStringLiteral("打开警告，提前"), gbxTime);
    cbxWarningSpace->setObjectName(QStringLiteral("cbxWarningSpace"));
    edtWarningSpace = new QLineEdit(gbxTime);
    edtWarningSpace->setObjectName(QStringLiteral("edtWarningSpace"));
    cbxWarningSpaceUnit = new QComboBox(gbxTime);
    cbxWarningSpaceUnit->setObjectName(QStringLiteral("cbxWarningSpaceUnit"));
    cbxWarningSpaceUnit->addItems({QStringLiteral("分钟"), QStringLiteral("小时"), QStringLiteral("天")});
    auto* timeGrid = new QGridLayout(gbxTime);
    timeGrid->addWidget(labelFor(QStringLiteral("日    期(&D)："), dtpDoDate, gbxTime), 0, 0);
    timeGrid->addWidget(dtpDoDate, 0, 1);
    timeGrid->addWidget(cbxDoTime, 0, 2);
    timeGrid->addWidget(dtpDoTime, 0, 3);
    timeGrid->addWidget(cbxWarningSpace, 1, 0);
    timeGrid->addWidget(withUpDown(edtWarningSpace, 0, gbxTime), 1, 1);
    timeGrid->addWidget(cbxWarningSpaceUnit, 1, 2);

    cbxImportance = new QComboBox(page);
    cbxImportance->setObjectName(QStringLiteral("cbxImportance"));

    gbxRelated = new QGroupBox(QStringLiteral("相关"), page);
    gbxRelated->setObjectName(QStringLiteral("gbxRelated"));
    auto* relatedGrid = new QGridLayout(gbxRelated);
    const struct {
        QComboBox** combo;
        const char* name;
        QString label;
    } related[] = {{&cbxCustomer, "cbxCustomer", QStringLiteral("客    户(&U)：")},
                   {&cbxCorrMan, "cbxCorrMan", QStringLiteral("联 系 人(&M)：")},
                   {&cbxProject, "cbxProject", QStringLiteral("项    目(&P)：")},
                   {&cbxContract, "cbxContract", QStringLiteral("合    同(&T)：")}};
    // Two pairs per row: customer and contact person on row 0, project and contract on row 1. Each
    // label sits in an even column and its combo in the next one.
    for (int i = 0; i < 4; ++i) {
        auto* combo = new QComboBox(gbxRelated);
        combo->setObjectName(QLatin1String(related[i].name));
        combo->setMinimumWidth(160);
        *related[i].combo = combo;
        relatedGrid->addWidget(labelFor(related[i].label, combo, gbxRelated), i / 2, (i % 2) * 2);
        relatedGrid->addWidget(combo, i / 2, (i % 2) * 2 + 1);
        // activated fires only on the user's choice, so filling a combo from code never opens a
        // picker.
        connect(combo, &QComboBox::activated, this, [this, combo] { relatedComboSelect(combo); });
    }

    gbxMethod = new QGroupBox(QStringLiteral("方式"), page);
    gbxMethod->setObjectName(QStringLiteral("gbxMethod"));
    cbxActionMethod = new QComboBox(gbxMethod);
    cbxActionMethod->setObjectName(QStringLiteral("cbxActionMethod"));
    cbxUseTemplate = new QCheckBox(QStringLiteral("调用模板，名称："), gbxMethod);
    cbxUseTemplate->setObjectName(QStringLiteral("cbxUseTemplate"));
    lblTemplateName = new QLabel(gbxMethod);
    lblTemplateName->setObjectName(QStringLiteral("lblTemplateName"));
    btnSetTemplate = new QPushButton(QStringLiteral("设置模板(&S)"), gbxMethod);
    btnSetTemplate->setObjectName(QStringLiteral("btnSetTemplate"));
    cbxAutoexecute = new QCheckBox(QStringLiteral("允许系统自动执行"), gbxMethod);
    cbxAutoexecute->setObjectName(QStringLiteral("cbxAutoexecute"));
    auto* methodGrid = new QGridLayout(gbxMethod);
    methodGrid->addWidget(labelFor(QStringLiteral("活动方式(&D)："), cbxActionMethod, gbxMethod), 0, 0);
    methodGrid->addWidget(cbxActionMethod, 0, 1, 1, 2);
    methodGrid->addWidget(cbxUseTemplate, 1, 0);
    methodGrid->addWidget(lblTemplateName, 1, 1);
    methodGrid->addWidget(btnSetTemplate, 1, 2);
    methodGrid->addWidget(cbxAutoexecute, 2, 0, 1, 3);
    methodGrid->setColumnStretch(1, 1);

    gbxContent = new QGroupBox(QStringLiteral("内容"), page);
    gbxContent->setObjectName(QStringLiteral("gbxContent"));
    mmoContent = new QPlainTextEdit(gbxContent);
    mmoContent->setObjectName(QStringLiteral("mmoContent"));
    auto* contentLayout = new QVBoxLayout(gbxContent);
    contentLayout->addWidget(mmoContent);

    auto* top = new QGridLayout;
    top->addWidget(labelFor(QStringLiteral("主    题(&R)： "), edtSubject, page), 0, 0);
    top->addWidget(edtSubject, 0, 1);
    top->addWidget(labelFor(QStringLiteral("优 先 级(&I)："), cbxImportance, page), 1, 0);
    top->addWidget(cbxImportance, 1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(gbxTime);
    layout->addWidget(gbxRelated);
    layout->addWidget(gbxMethod);
    layout->addWidget(gbxContent, 1);

    // clicked fires only on user clicks; code that sets these boxes calls updateTimeControls
    // itself.
    connect(cbxDoTime, &QCheckBox::clicked, this, &TfrmActionProperty::updateTimeControls);
    connect(cbxWarningSpace, &QCheckBox::clicked, this, &TfrmActionProperty::updateTimeControls);
    connect(cbxImportance, &QComboBox::activated, this, &TfrmActionProperty::cbxImportanceSelect);
    // true marks the user's choice, the only case in which picking the last entry opens the
    // new-method dialog.
    connect(cbxActionMethod, &QComboBox::activated, this, [this] { cbxActionMethodSelect(true); });
    connect(cbxUseTemplate, &QCheckBox::clicked, this, &TfrmActionProperty::cbxUseTemplateClick);
    connect(btnSetTemplate, &QPushButton::clicked, this, &TfrmActionProperty::btnSetTemplateClick);
}

void TfrmActionProperty::buildRedoPage(QWidget* page)
{
    rgpRedoMode = new QGroupBox(QStringLiteral("此活动执行(&E)"), page);
    rgpRedoMode->setObjectName(QStringLiteral("rgpRedoMode"));
    redoModeButtons = new QButtonGroup(rgpRedoMode);
    auto* modeRow = new QHBoxLayout(rgpRedoMode);
    const QStringList modes{QStringLiteral("只执行一次"), QStringLiteral("按天执行"), QStringLiteral("按周执行"),
                            QStringLiteral("按月执行"), QStringLiteral("按年执行")};
    for (int i = 0; i < modes.size(); ++i) {
        auto* r = new QRadioButton(modes.at(i), rgpRedoMode);
        r->setObjectName(QStringLiteral("rgpRedoMode_%1").arg(i));
        // A button's id is its index, which is also the RedoMode value stored for the action.
        redoModeButtons->addButton(r, i);
        modeRow->addWidget(r);
    }

    gbxRedoOptions = new QGroupBox(page);
    gbxRedoOptions->setObjectName(QStringLiteral("gbxRedoOptions"));
    edtRedoStep = new QLineEdit(gbxRedoOptions);
    edtRedoStep->setObjectName(QStringLiteral("edtRedoStep"));
    lblRedoStep = new QLabel(gbxRedoOptions);
    lblRedoStep->setObjectName(QStringLiteral("lblRedoStep"));
    clbRedoCondition = new QListWidget(gbxRedoOptions);
    clbRedoCondition->setObjectName(QStringLiteral("clbRedoCondition"));
    // Three columns of check boxes, read row by row.
    clbRedoCondition->setFlow(QListView::LeftToRight);
    clbRedoCondition->setWrapping(true);
    clbRedoCondition->setResizeMode(QListView::Adjust);
    clbRedoCondition->setGridSize(QSize(140, 22));
    clbRedoCondition->setMinimumWidth(3 * 140 + 30);
    auto* stepRow = new QHBoxLayout;
    stepRow->addWidget(new QLabel(QStringLiteral("每"), gbxRedoOptions));
    stepRow->addWidget(withUpDown(edtRedoStep, 1, gbxRedoOptions));
    stepRow->addWidget(lblRedoStep, 1);
    auto* optionsLayout = new QVBoxLayout(gbxRedoOptions);
    optionsLayout->addLayout(stepRow);
    optionsLayout->addWidget(clbRedoCondition, 1);

    gbxContinue = new QGroupBox(QStringLiteral("持续条件"), page);
    gbxContinue->setObjectName(QStringLiteral("gbxContinue"));
    dtpRedoBeginDate = new QDateTimeEdit(gbxContinue);
    dtpRedoBeginDate->setObjectName(QStringLiteral("dtpRedoBeginDate"));
    rbnEndMode1 = new QRadioButton(QStringLiteral("最大执行次数："), gbxContinue);
    rbnEndMode1->setObjectName(QStringLiteral("rbnEndMode1"));
    edtRedoMaxTime = new QLineEdit(gbxContinue);
    edtRedoMaxTime->setObjectName(QStringLiteral("edtRedoMaxTime"));
    rbnEndMode2 = new QRadioButton(QStringLiteral("结束日期："), gbxContinue);
    rbnEndMode2->setObjectName(QStringLiteral("rbnEndMode2"));
    dtpRedoEndDate = new QDateTimeEdit(gbxContinue);
    dtpRedoEndDate->setObjectName(QStringLiteral("dtpRedoEndDate"));
    dtpRedoEndDate->setAccessibleName(QStringLiteral("循环结束："));
    for (QDateTimeEdit* e : {dtpRedoBeginDate, dtpRedoEndDate}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    auto* continueGrid = new QGridLayout(gbxContinue);
    continueGrid->addWidget(labelFor(QStringLiteral("循环开始："), dtpRedoBeginDate, gbxContinue), 0, 0);
    continueGrid->addWidget(dtpRedoBeginDate, 0, 1);
    continueGrid->addWidget(rbnEndMode1, 1, 0);
    continueGrid->addWidget(withUpDown(edtRedoMaxTime, 1, gbxContinue), 1, 1);
    continueGrid->addWidget(rbnEndMode2, 2, 0);
    continueGrid->addWidget(dtpRedoEndDate, 2, 1);
    continueGrid->setColumnStretch(2, 1);

    // Carry Finished and FinishedResult through a save; the user finishes actions in the lists.
    cbxFinished = new QCheckBox(QStringLiteral("关闭活动"), page);
    cbxFinished->setObjectName(QStringLiteral("cbxFinished"));
    cbxFinished->hide();
    mmoResult = new QPlainTextEdit(page);
    mmoResult->setObjectName(QStringLiteral("mmoResult"));
    mmoResult->hide();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(rgpRedoMode);
    layout->addWidget(gbxRedoOptions, 1);
    layout->addWidget(gbxContinue);
    layout->addStretch();

    // idClicked passes the button id, so the handler receives the mode number directly.
    connect(redoModeButtons, &QButtonGroup::idClicked, this, &TfrmActionProperty::rgpRedoModeClick);
    connect(rbnEndMode1, &QRadioButton::clicked, this, &TfrmActionProperty::updateEndModeControls);
    connect(rbnEndMode2, &QRadioButton::clicked, this, &TfrmActionProperty::updateEndModeControls);
}

// ---- loading ----

void TfrmActionProperty::fillKeywordCombos()
{
    // Keyword entries first, then NewKeywordEntry last with NoneId. Validation treats the last
    // index as not chosen. With an empty table index 0 is that entry itself, so a save is refused
    // until one is chosen or created.
    cbxImportance->clear();
    if (dmeDatabase)
        LoadKeywordCombo(cbxImportance, TKeywordTable::ActionImportance);
    cbxImportance->addItem(NewKeywordEntry, NoneId);
    cbxImportance->setCurrentIndex(0);
    cbxActionMethod->clear();
    if (dmeDatabase)
        LoadKeywordCombo(cbxActionMethod, TKeywordTable::ActionMethod);
    cbxActionMethod->addItem(NewKeywordEntry, NoneId);
    cbxActionMethod->setCurrentIndex(0);
}

void TfrmActionProperty::resetToNew()
{
    fillKeywordCombos();
    // Filling from code never asks for a new method, even when the table is empty.
    cbxActionMethodSelect(false);
    cbxUseTemplate->setChecked(false);
    TemplateId = -1;
    lblTemplateName->clear();
    cbxAutoexecute->setChecked(false);
    // Run after unchecking, so the set-template button and the template name are disabled.
    // TemplateId and lblTemplateName are cleared again right after, because this handler shows
    // NoTemplate.
    cbxUseTemplateClick();
    lblTemplateName->clear();
    for (QComboBox* c : {cbxCustomer, cbxCorrMan, cbxProject, cbxContract}) {
        c->clear();
        c->addItem(NoneEntry, NoneId);
        c->setCurrentIndex(0);
    }
    // One clock reading for every date field, so a new action's do date and recurrence dates
    // agree.
    const QDateTime now = Clock::now();
    dtpDoDate->setDateTime(now);
    cbxDoTime->setChecked(false);
    dtpDoTime->setTime(QTime(0, 0));
    cbxWarningSpace->setChecked(false);
    edtWarningSpace->setText(QStringLiteral("0"));
    cbxWarningSpaceUnit->setCurrentIndex(0);
    updateTimeControls();
    edtSubject->clear();
    mmoContent->clear();
    redoModeButtons->button(0)->setChecked(true);
    // Setting the check does not emit idClicked, so the mode handler is called by hand to hide the
    // recurrence groups.
    rgpRedoModeClick(0);
    edtRedoStep->setText(QStringLiteral("1"));
    // Mode 0 leaves the condition list as the last mode built it, so its entries are unchecked
    // here.
    for (int i = 0; i < clbRedoCondition->count(); ++i)
        clbRedoCondition->item(i)->setCheckState(Qt::Unchecked);
    dtpRedoBeginDate->setDateTime(now);
    rbnEndMode1->setChecked(true);
    edtRedoMaxTime->setText(QStringLiteral("1"));
    dtpRedoEndDate->setDateTime(now);
    updateEndModeControls();
    cbxFinished->setChecked(false);
    // A new action carries one blank as its result, the same as a stored empty result.
    mmoResult->setPlainText(QStringLiteral(" "));
    FatherId = -1;
    setWindowTitle(QStringLiteral("新建   活动"));
}

bool TfrmActionProperty::loadRow(int key, QStringList* values)
{
    // A missing data module, a failed statement and a missing row are all told to the user the
    // same way.
    if (!dmeDatabase || !dmeDatabase->LoadRecordValues(*values, QStringLiteral("SELECT * FROM Action_1 WHERE Action_1.ID=:ID"), key)
        || values->isEmpty()) {
        Prompt::information(QStringLiteral("无法读取这个活动的数据，它可能已经被删除。"), this);
        return false;
    }
    return true;
}

bool TfrmActionProperty::LoadAction(int key)
{
    // The dialog is reused, so the flag from an earlier failed load is cleared on every call.
    m_loadFailed = false;
    ActionId = key;
    resetToNew();
    if (key >= 0) {
        setWindowTitle(QStringLiteral("活动  属性"));
        QStringList values;
        if (!loadRow(key, &values)) {
            m_loadFailed = true;
            return false;
        }
        // A positive FatherID marks one occurrence of a recurring action.
        const int father = wholeNumber(value(values, "FatherID"), -1);
        if (father > 0
            && !Prompt::question(QStringLiteral("当前活动是循环活动中的一个活动，可以编辑/查看整个循环活动或者当前活动，"
                                                "如果单击“是”将只编辑当前活动，而对循环活动的其他活动没有任何影响。\r\n\r\n"
                                                "要只编辑当前活动，而不是整个循环活动吗？"),
                                 this)) {
            // Answering no switches the dialog to the master: its row is shown and the save writes
            // to the master's key.
            ActionId = father;
            if (!loadRow(father, &values)) {
                m_loadFailed = true;
                return false;
            }
        }
        showRow(values);
    }
    // After showRow, so the tabs follow the loaded Finished state. A new action is never finished.
    applyFinishedState();
    pclAll->setCurrentIndex(0);
    // The dialog is made once and shown again for every action: it opens on the subject, not on
    // whatever had the focus when it last closed (a blank typed on 取消 closed it again).
    edtSubject->setFocus();
    // Data that may only be viewed: the action is shown, and only 取消 closes the dialog. Its
    // subject, which the dialog opens on, is off as the record editors' fields are, so it does not
    // look as if it could be typed in.
    ViewOnlyData::ShowOnly(this, {bbnCancel, pclAll->tabBar()});
    if (ViewOnlyData::Active())
        edtSubject->setEnabled(false);
    return true;
}

int TfrmActionProperty::exec()
{
    // A failed load has already been told; exec returns Rejected without showing the dialog, so
    // callers treat it as cancelled.
    if (m_loadFailed)
        return QDialog::Rejected;
    return QDialog::exec();
}

void TfrmActionProperty::selectStoredKey(QComboBox* combo, const QString& stored)
{
    const int key = wholeNumber(stored, NoneId);
    // For example, with [A(3), B(5), 新建] and a stored 7, the key is inserted with no text before
    // 新建 at index 2 and selected. The last entry stays the new-keyword entry that validation
    // checks.
    int at = IndexOfObjectId(key, combo);
    if (at < 0 && key != NoneId) {
        // A key whose row has gone (or was never in the table) is kept, so a save writes it back
        // unchanged instead of failing.
        at = combo->count() - 1;
        combo->insertItem(at, QString(), key);
    }
    combo->setCurrentIndex(qMax(at, 0));
}

void TfrmActionProperty::setRelated(QComboBox* combo, int key, const QString& name, bool withNone)
{
    combo->clear();
    // A negative key, or NoneId, gives a combo holding only the none entry.
    if (key == NoneId || key < 0) {
        combo->addItem(NoneEntry, NoneId);
    } else {
        combo->addItem(name, key);
        // The presets pass false, so a preset combo holds only the linked record until the related
        // filling adds to it.
        if (withNone)
            combo->addItem(NoneEntry, NoneId);
    }
    combo->setCurrentIndex(0);
}

void TfrmActionProperty::showRow(const QStringList& values)
{
    FatherId = wholeNumber(value(values, "FatherID"), -1);
    selectStoredKey(cbxImportance, value(values, "Importance"));
    selectStoredKey(cbxActionMethod, value(values, "Method"));
    // Reads the method's flags before the template is restored, because the handler clears
    // TemplateId for a method that cannot use templates.
    cbxActionMethodSelect(false);

    TemplateId = wholeNumber(value(values, "Template"), -1);
    cbxUseTemplate->setChecked(TemplateId >= 0);
    const QString templateName = recordName(&TdmeDatabase::GetActionTemplateName, TemplateId);
    lblTemplateName->setText(templateName.isEmpty() ? NoTemplate : templateName);
    // The button is enabled only if the method allows templates and one is set.
    btnSetTemplate->setEnabled(cbxUseTemplate->isChecked() && cbxUseTemplate->isEnabled());
    lblTemplateName->setEnabled(cbxUseTemplate->isChecked());
    // Booleans are stored as the text True.
    cbxAutoexecute->setChecked(value(values, "Autoexecute") == QLatin1String("True"));

    const int customer = wholeNumber(value(values, "Customer"), NoneId);
    const int corrMan = wholeNumber(value(values, "CorrMan"), NoneId);
    const int project = wholeNumber(value(values, "Project"), NoneId);
    const int contract = wholeNumber(value(values, "Contract"), NoneId);
    setRelated(cbxCustomer, customer, recordName(&TdmeDatabase::GetCustomerName, customer), true);
    setRelated(cbxCorrMan, corrMan, recordName(&TdmeDatabase::GetCorrManName, corrMan), true);
    setRelated(cbxProject, project, recordName(&TdmeDatabase::GetProjectSubject, project), true);
    setRelated(cbxContract, contract, recordName(&TdmeDatabase::GetContractSubject, contract), true);

    const QDateTime now = Clock::now();
    dtpDoDate->setDateTime(dateTimeOr(value(values, "DoDate"), now));
    const QDateTime doTime = dateTimeOr(value(values, "DoTime"), DbConversions::zeroDateTime());
    dtpDoTime->setTime(doTime.time());
    // The zero date and time means no time was set. A stored DoTime that is missing or unreadable
    // therefore leaves the time box unchecked.
    cbxDoTime->setChecked(doTime != DbConversions::zeroDateTime());

    // The largest unit that holds the time exactly, so that saving again writes the same minutes.
    const int minutes = qMax(0, wholeNumber(value(values, "WarningSpace"), 0));
    int unit = 0;
    if (minutes > 0 && minutes % 1440 == 0)
        unit = 2;
    else if (minutes > 0 && minutes % 60 == 0)
        unit = 1;
    // For example, 2880 minutes shows as 2 天, 120 as 2 小时 and 90 as 90 分钟. With 0 the unit is
    // minutes and the warning box is unchecked.
    edtWarningSpace->setText(QString::number(minutes / UnitMinutes[unit]));
    cbxWarningSpaceUnit->setCurrentIndex(unit);
    cbxWarningSpace->setChecked(minutes != 0);
    updateTimeControls();

    edtSubject->setText(RecordValues::value(values, QStringLiteral("Subject")).trimmed());
    mmoContent->setPlainText(RecordValues::value(values, QStringLiteral("Content")).trimmed());

    int mode = wholeNumber(value(values, "RedoMode"), 0);
    // A mode outside 0 to 4 shows as 只执行一次.
    if (mode < 0 || mode > 4)
        mode = 0;
    redoModeButtons->button(mode)->setChecked(true);
    // The mode handler resets the step and count to 1 and rebuilds the condition list. The stored
    // step and flags are therefore set only after it.
    rgpRedoModeClick(mode);
    edtRedoStep->setText(value(values, "RedoStep"));
    const QString flags = value(values, "RedoCondition");
    for (int i = 0; i < clbRedoCondition->count(); ++i)
        clbRedoCondition->item(i)->setCheckState(i < flags.size() && flags.at(i) == QLatin1Char('1') ? Qt::Checked : Qt::Unchecked);
    dtpRedoBeginDate->setDateTime(dateTimeOr(value(values, "RedoBeginDate"), now));
    // Any end mode other than 0 counts as ending by date; the count field then shows 1 and is
    // disabled.
    if (value(values, "RedoEndMode") != QLatin1String("0")) {
        rbnEndMode2->setChecked(true);
        edtRedoMaxTime->setText(QStringLiteral("1"));
        dtpRedoEndDate->setDateTime(dateTimeOr(value(values, "RedoEndDate"), now));
    } else {
        rbnEndMode1->setChecked(true);
        edtRedoMaxTime->setText(value(values, "RedoMaxTime"));
        dtpRedoEndDate->setDateTime(now);
    }
    updateEndModeControls();

    cbxFinished->setChecked(value(values, "Finished") == QLatin1String("True"));
    // The result typed when the action was finished goes back unchanged with the next save.
    const QString result = RecordValues::value(values, QStringLiteral("FinishedResult"));
    mmoResult->setPlainText(result.isEmpty() ? QStringLiteral(" ") : result);
}

// ---- presets from the calling window ----

void TfrmActionProperty::SetDoDate(const QDate& date)
{
    dtpDoDate->setDate(date);
}

void TfrmActionProperty::PresetCustomer(int key)
{
    // A negative key and NoneId both preset no customer.
    const bool linked = key >= 0 && key != NoneId;
    setRelated(cbxCustomer, linked ? key : NoneId, linked ? recordName(&TdmeDatabase::GetCustomerName, key) : QString(), false);
    if (linked)
        FillRelatedCombos(key, cbxCustomer, cbxCorrMan, cbxProject, cbxContract, -1);
}

void TfrmActionProperty::PresetCorrMan(int key)
{
    const bool linked = key >= 0 && key != NoneId;
    setRelated(cbxCorrMan, linked ? key : NoneId, linked ? recordName(&TdmeDatabase::GetCorrManName, key) : QString(), false);
    // With no key the combo holds only the none entry, so this opens the contact picker at once.
    // With a key it returns immediately.
    relatedComboSelect(cbxCorrMan);
    if (linked)
        FillRelatedCombosFromCorrMan(key, cbxCustomer, cbxCorrMan, cbxProject, cbxContract);
}

void TfrmActionProperty::PresetProject(int key)
{
    const bool linked = key >= 0 && key != NoneId;
    setRelated(cbxProject, linked ? key : NoneId, linked ? recordName(&TdmeDatabase::GetProjectSubject, key) : QString(), false);
    relatedComboSelect(cbxProject);
    if (linked)
        FillRelatedCombosFromProject(key, cbxCustomer, cbxCorrMan, cbxProject, cbxContract);
}

void TfrmActionProperty::PresetContract(int key)
{
    const bool linked = key >= 0 && key != NoneId;
    setRelated(cbxContract, linked ? key : NoneId, linked ? recordName(&TdmeDatabase::GetContractSubject, key) : QString(), false);
    relatedComboSelect(cbxContract);
    if (linked)
        FillRelatedCombosFromContract(key, cbxCustomer, cbxCorrMan, cbxProject, cbxContract);
}

// ---- handlers ----

void TfrmActionProperty::updateTimeControls()
{
    // Every tool button under the time group follows the warning box; the warning field's arrows
    // are among them.
    dtpDoTime->setEnabled(cbxDoTime->isChecked());
    edtWarningSpace->setEnabled(cbxWarningSpace->isChecked());
    cbxWarningSpaceUnit->setEnabled(cbxWarningSpace->isChecked());
    for (QToolButton* b : gbxTime->findChildren<QToolButton*>())
        b->setEnabled(cbxWarningSpace->isChecked());
}

void TfrmActionProperty::updateEndModeControls()
{
    const bool byCount = rbnEndMode1->isChecked();
    edtRedoMaxTime->setEnabled(byCount);
    // Every tool button under the continue group follows the count choice; the count field's
    // arrows are among them.
    for (QToolButton* b : gbxContinue->findChildren<QToolButton*>())
        b->setEnabled(byCount);
    dtpRedoEndDate->setEnabled(!byCount);
}

void TfrmActionProperty::cbxActionMethodSelect(bool userChoice)
{
    // The last entry is always the new-method entry.
    const int newAt = cbxActionMethod->count() - 1;
    if (userChoice && cbxActionMethod->currentIndex() == newAt) {
        TfrmActionMethod dialog(this);
        dialog.LoadMethod(-1);
        if (dialog.exec() == QDialog::Accepted) {
            // The new method is placed before the new entry, so that entry stays last.
            cbxActionMethod->insertItem(newAt, dialog.MethodName(), dialog.MethodId);
            cbxActionMethod->setCurrentIndex(newAt);
        } else {
            // A cancelled new method falls back to the first entry, which is again the new entry
            // if the table is empty.
            cbxActionMethod->setCurrentIndex(0);
        }
    }
    bool canUseTemplate = false;
    bool canAutoexecute = false;
    if (dmeDatabase) {
        DbQuery q(&dmeDatabase->ADOConnection1);
        q.setSql(QStringLiteral("SELECT CanUseTemplate, CanAutoexecute FROM ActionMethod WHERE ID=:ID"));
        q.bindInteger(QStringLiteral("ID"), objectIdAt(cbxActionMethod));
        if (q.open() && !q.eof()) {
            // Both flags stay false with no data module, a failed statement or no row for the key,
            // such as the new entry's NoneId.
            canUseTemplate = q.text(0).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            canAutoexecute = q.text(1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
    }
    cbxUseTemplate->setEnabled(canUseTemplate);
    if (canUseTemplate) {
        if (cbxUseTemplate->isChecked())
            btnSetTemplate->setEnabled(true);
    } else {
        // A method without templates drops any template chosen before.
        btnSetTemplate->setEnabled(false);
        lblTemplateName->clear();
        TemplateId = -1;
    }
    cbxAutoexecute->setEnabled(canAutoexecute);
    // A method that cannot run by itself also clears the autoexecute check.
    if (!canAutoexecute)
        cbxAutoexecute->setChecked(false);
}

void TfrmActionProperty::cbxImportanceSelect()
{
    // Passes the chosen index with the caption and table of the importance keywords.
    ChooseOrCreateKeyword(cbxImportance, cbxImportance->currentIndex(), QStringLiteral("活动优先级"), QStringLiteral("ActionImportance"));
}

void TfrmActionProperty::cbxUseTemplateClick()
{
    // Any click, on or off, drops the chosen template, so after turning it on the user must pick
    // one again with the set-template button.
    TemplateId = -1;
    lblTemplateName->setText(NoTemplate);
    lblTemplateName->setEnabled(cbxUseTemplate->isChecked());
    btnSetTemplate->setEnabled(cbxUseTemplate->isChecked() && cbxUseTemplate->isEnabled());
}

void TfrmActionProperty::btnSetTemplateClick()
{
    TfrmActionTemplateLookForList picker(this);
    if (picker.exec() != QDialog::Accepted)
        return;
    // Set only on an accepted pick; a cancelled pick keeps the earlier template.
    lblTemplateName->setText(picker.SelectedName);
    TemplateId = picker.SelectedId;
}

void TfrmActionProperty::relatedComboSelect(QComboBox* combo)
{
    // Choosing the linked record does nothing; only the none entry opens a picker.
    if (objectIdAt(combo) != NoneId)
        return;
    const QString form = combo == cbxCustomer ? FormName::CustomerLookForList
                       : combo == cbxCorrMan  ? FormName::RelatedManLookForList
                       : combo == cbxProject  ? FormName::ProjectLookForList
                                              : FormName::ContractLookForList;
    // A picker that is not part of this build opens nothing; the link stays as it is.
    QWidget* window = WindowRegistry::create(form, this);
    auto* picker = qobject_cast<QDialog*>(window);
    if (!picker) {
        delete window;
        return;
    }
    // The key and name are read before the picker is deleted.
    const bool picked = picker->exec() == QDialog::Accepted;
    auto* chosen = windowAs<IRecordPicker>(picker);
    const int key = chosen ? chosen->selectedId() : -1;
    const QString name = chosen ? chosen->selectedName() : QString();
    delete picker;
    // After a cancel, or a pick with no key, the none entry the user chose stays selected.
    if (!picked || key < 0)
        return;
    // The picked record goes first and the none entry last, the layout Delete in eventFilter
    // relies on.
    combo->clear();
    combo->addItem(name, key);
    combo->addItem(NoneEntry, NoneId);
    combo->setCurrentIndex(0);
    if (combo == cbxCustomer)
        FillRelatedCombos(key, cbxCustomer, cbxCorrMan, cbxProject, cbxContract, -1);
    else if (combo == cbxCorrMan)
        FillRelatedCombosFromCorrMan(key, cbxCustomer, cbxCorrMan, cbxProject, cbxContract);
    else if (combo == cbxProject)
        FillRelatedCombosFromProject(key, cbxCustomer, cbxCorrMan, cbxProject, cbxContract);
    else
        FillRelatedCombosFromContract(key, cbxCustomer, cbxCorrMan, cbxProject, cbxContract);
}

int TfrmActionProperty::redoMode() const
{
    // No checked button gives -1 from checkedId, which is read as mode 0.
    return qMax(0, redoModeButtons->checkedId());
}

void TfrmActionProperty::rgpRedoModeClick(int mode)
{
    // Every mode click resets the step and count to 1, so the stored values must be set again
    // after it.
    edtRedoStep->setText(QStringLiteral("1"));
    edtRedoMaxTime->setText(QStringLiteral("1"));
    gbxRedoOptions->setVisible(mode != 0);
    gbxContinue->setVisible(mode != 0);
    if (mode == 0)
        return;
    // Indexed by mode; mode 0 returned above.
    static const char* const unitNames[] = {"", "天", "周", "月", "年"};
    const QString unit = QString::fromUtf8(unitNames[mode]);
    gbxRedoOptions->setTitle(QStringLiteral("按“") + unit + QStringLiteral("”执行选项(&O)"));
    lblRedoStep->setText(unit + QStringLiteral("执行下面选定的几次活动："));
    // The list is rebuilt on every click, so checks made under another mode are dropped.
    clbRedoCondition->clear();
    for (const QString& text : conditionItems(mode)) {
        auto* item = new QListWidgetItem(text, clbRedoCondition);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmActionProperty::applyFinishedState()
{
    // A finished action is history: only its record stays editable through the lists.
    const bool finished = cbxFinished->isChecked();
    // The recurrence groups are disabled along with the rest, so a finished action's recurrence
    // cannot be changed here.
    for (QWidget* w : std::initializer_list<QWidget*>{gbxTime, gbxRelated, gbxMethod, rgpRedoMode, gbxRedoOptions, gbxContinue})
        w->setEnabled(!finished);
    edtSubject->setReadOnly(finished);
    mmoContent->setReadOnly(finished);
}

// ---- saving ----

bool TfrmActionProperty::ValidateActionInput()
{
    auto refuse = [this](const QString& text) {
        Prompt::information(text, this);
        return false;
    };
    // The last entry is the new-keyword entry, which counts as nothing chosen.
    if (cbxImportance->currentIndex() == cbxImportance->count() - 1)
        return refuse(QStringLiteral("必须为活动指定“优先级”，请重试..."));
    if (cbxActionMethod->currentIndex() == cbxActionMethod->count() - 1)
        return refuse(QStringLiteral("必须为活动指定“活动方式”，请重试..."));
    // Without customer and contact person the user is asked; answering no ends the save without a
    // further message.
    if (objectIdAt(cbxCustomer) == NoneId
        && objectIdAt(cbxCorrMan) == NoneId
        && !Prompt::question(QStringLiteral("活动可以不指定“客户”和“联系人”，但是这样将导致活动与系统中任何“客户”和“联系人”都没有关系，"
                                            "请确认是否这样做。\r\n\r\n确实要不为活动指定“客户”和“联系人”吗?"),
                             this))
        return false;
    if (edtSubject->text().trimmed().isEmpty())
        return refuse(QStringLiteral("必须为活动指定“主题”，请重试..."));
    if (redoMode() != 0) {
        bool anyFlag = false;
        for (int i = 0; i < clbRedoCondition->count(); ++i)
            anyFlag = anyFlag || clbRedoCondition->item(i)->checkState() == Qt::Checked;
        if (!anyFlag)
            return refuse(QStringLiteral("没有选择任何循环可执行的条件，这样将导致循环失效，请重试......"));
        // The dates are compared without time; an end on the begin date passes.
        if (rbnEndMode2->isChecked() && dtpRedoEndDate->date() < dtpRedoBeginDate->date())
            return refuse(QStringLiteral("循环的起始日期大于结束日期，这样将导致循环失效，请重试......"));
        if (rbnEndMode1->isChecked()) {
            // An empty count is no count at all.
            const qint64 count = typedNumber(edtRedoMaxTime);
            // For example, "0" and "" both give 0 and are refused.
            if (count <= 0)
                return refuse(QStringLiteral("循环的总次数小于一次，这样将导致循环失效，请重试......"));
            if (count > ActionRecurrence::MaxOccurrencesByCount)
                return refuse(QStringLiteral("循环的总次数不能超过 %1 次，请重试......").arg(ActionRecurrence::MaxOccurrencesByCount));
        }
        // A step is checked in both end modes; a twenty-digit step reads as LLONG_MAX and is
        // refused as too large.
        const qint64 step = typedNumber(edtRedoStep);
        if (step <= 0)
            return refuse(QStringLiteral("循环的间隔小于一，这样将导致循环失效，请重试......"));
        if (step > INT_MAX)
            return refuse(QStringLiteral("循环的间隔太大，请重试......"));
    }
    if (cbxWarningSpace->isChecked()) {
        const qint64 number = typedNumber(edtWarningSpace);
        const int unit = qBound(0, cbxWarningSpaceUnit->currentIndex(), 2);
        // Keeps the warning in minutes within int. With 天 the limit is INT_MAX / 1440, which is
        // 1491308, so 1491309 days is refused.
        if (number > INT_MAX / UnitMinutes[unit])
            return refuse(QStringLiteral("警告时间太长，请重试......"));
    }
    return true;
}

QStringList TfrmActionProperty::actionValues() const
{
    auto line = [](const char* name, const QString& v) { return QString::fromLatin1(name) + QLatin1Char('=') + v; };
    // The key each combo's current entry carries; NoneId for the none entry.
    auto key = [](const QComboBox* c) { return QString::number(objectIdAt(c)); };
    auto orNull = [](const QString& v) { return v.isEmpty() ? RecordValues::NullValue : v; };

    // With the time box checked, the stored DoTime joins the do date and the typed time; otherwise
    // it is the zero date and time that showRow reads as no time.
    const QDateTime doTime = cbxDoTime->isChecked() ? QDateTime(dtpDoDate->date(), dtpDoTime->time()) : DbConversions::zeroDateTime();
    // An empty warning is no warning.
    const qint64 warning = cbxWarningSpace->isChecked()
                               ? typedNumber(edtWarningSpace) * UnitMinutes[qBound(0, cbxWarningSpaceUnit->currentIndex(), 2)]
                               : 0;
    QString flags;
    for (int i = 0; i < clbRedoCondition->count(); ++i)
        flags += clbRedoCondition->item(i)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');

    // CycFinished is always written as 0. Finished and FinishedResult go back as they were loaded,
    // since this dialog shows no field for them.
    return {line("DoDate", DbConversions::canonicalDateTime(dtpDoDate->dateTime())),
            line("DoTime", DbConversions::canonicalDateTime(doTime)),
            line("WarningSpace", QString::number(warning)),
            line("Importance", key(cbxImportance)),
            line("Customer", key(cbxCustomer)),
            line("CorrMan", key(cbxCorrMan)),
            line("Project", key(cbxProject)),
            line("Contract", key(cbxContract)),
            line("Method", key(cbxActionMethod)),
            line("Template", QString::number(TemplateId)),
            line("Autoexecute", yesNo(cbxAutoexecute->isChecked())),
            line("Subject", orNull(edtSubject->text().trimmed())),
            line("Content", orNull(mmoContent->toPlainText().trimmed())),
            line("RedoMode", QString::number(redoMode())),
            line("RedoStep", edtRedoStep->text().trimmed()),
            line("RedoCondition", flags),
            line("RedoBeginDate", DbConversions::canonicalDateTime(dtpRedoBeginDate->dateTime())),
            line("RedoEndMode", rbnEndMode1->isChecked() ? QStringLiteral("0") : QStringLiteral("1")),
            line("RedoMaxTime", edtRedoMaxTime->text().trimmed()),
            line("RedoEndDate", DbConversions::canonicalDateTime(dtpRedoEndDate->dateTime())),
            line("Finished", yesNo(cbxFinished->isChecked())),
            line("FinishedResult", orNull(mmoResult->toPlainText())),
            line("FatherID", QString::number(FatherId)),
            line("CycFinished", QStringLiteral("0"))};
}

bool TfrmActionProperty::ValidateAndSaveAction()
{
    // A part of a date or the time still being typed is taken first; one refused has said so with
    // its beep, and nothing is stored.
    if (!TakeTypedDateTimes(this) || !ValidateActionInput())
        return false;
    TfrmPrompt* wait = frmPrompt();
    wait->setWindowTitle(QStringLiteral("请稍候....."));
    wait->lblCaption->setText(QStringLiteral("正在保存活动数据及循环活动，可能需要几秒钟，请稍候......"));
    wait->lblSubCaption->clear();
    // The save keeps the event loop from running for seconds: the box must be on the screen first.
    wait->ShowWhileBusy();
    QStringList values = actionValues();
    // A new action passes -1, and the stored key is read back from key afterwards.
    int key = ActionId;
    const bool saved = dmeDatabase && dmeDatabase->SaveAction(key, values);
    // Hidden before any failure message, so the message is not covered by the box that stays on
    // top.
    wait->hide();
    if (!saved) {
        // The dialog stays open with the input; the user is told why it was not stored.
        ShowSaveFailure(QStringLiteral("保存活动“%1”的数据时发生错误，请重试......").arg(edtSubject->text().trimmed()),
                        dmeDatabase ? dmeDatabase->lastError() : QStringLiteral("数据库没有打开。"));
        return false;
    }
    // A later OK writes to the same row instead of adding another.
    ActionId = key;
    // Emitted only after a successful save.
    emit OnSaved();
    return true;
}

// ---- keys ----

bool TfrmActionProperty::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter moves to the next field, except in the memos where it starts a new line and on a
        // button, which it presses.
        if (enter && !qobject_cast<QPlainTextEdit*>(watched) && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
        // Delete on a related combo drops the link: its last entry is "-- 选择 --".
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (key->key() == Qt::Key_Delete && combo
            && (combo == cbxCustomer || combo == cbxCorrMan || combo == cbxProject || combo == cbxContract)) {
            // The last entry is the none entry when a link is set, and the only entry when none
            // is; either way the link is dropped.
            combo->setCurrentIndex(combo->count() - 1);
            return true;
        }
    }
    // Other keys and events go on to the normal handling.
    return QDialog::eventFilter(watched, event);
}
