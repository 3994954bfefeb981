/*
 * Shows the postal and area code directory: four search combos filled from the PostalCode table,
 * above a grid on ADOQuery_PostalCode. The province combo's text narrows the city combo through
 * loadCities, which keeps in m_citiesOf the province the city list was loaded for. Search adds a
 * bound like condition for each combo with a choice and reopens the data set. A double click shows
 * the row in TfrmInfoPostalCodeProperty.
 */
#include "InfoPostalCode.h"

#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "ResourceDataControls.h"
#include "InfoLibSearch.h"
#include "InfoPostalCodeProperty.h"
#include "PinyinSearch.h"
#include "Prompt.h"
#include "SqlCondition.h"

#include <QComboBox>
#include <QPushButton>

using InfoLibSearch::showDatabaseError;

TfrmInfoPostalCode::TfrmInfoPostalCode(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInfoPostalCode"));
    setWindowTitle(QStringLiteral("邮政编码/电话区号"));
    setWindowState(Qt::WindowMaximized);

    ComboBox1 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox1"), this);
    ComboBox2 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox2"), this);
    ComboBox3 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox3"), this);
    ComboBox4 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox4"), this);
    btnFind = InfoLibSearch::newFindButton(this);
    DBGrid_PostalCode = new TDBGrid(this);
    DBGrid_PostalCode->setObjectName(QStringLiteral("DBGrid_PostalCode"));

    // The shared helper places the captioned combos, the find button and the grid in the window's
    // layout.
    InfoLibSearch::layOutSearchWindow(this,
                                      {{"填写或选择省份：", ComboBox1},
                                       {"填写或选择市/县：", ComboBox2},
                                       {"填写或选择电话区号：", ComboBox3},
                                       {"填写或选择邮政编码：", ComboBox4}},
                                      btnFind, DBGrid_PostalCode);

    // Pinyin lookup is attached to the province, city and area code combos, but not to the postal
    // code combo.
    for (QComboBox* combo : {ComboBox1, ComboBox2, ComboBox3})
        TPinyinComboSearch::attach(combo);

    TDataModuleResourceData* dm = DataModuleResourceData;
    DBGrid_PostalCode->setDataSet(&dm->ADOQuery_PostalCode);
    DBGrid_PostalCode->setColumns({"Province", "City", "PostalCode", "AreaCode"});

    TLazyConnection* connection = &dm->ADOConnection_PostalCode;
    const QString table = QStringLiteral("PostalCode");
    // The combos are filled straight from the PostalCode table's columns, with no key column; each
    // failure is reported, and the remaining combos are still loaded.
    if (!ComboBoxLoadData(*dm, ComboBox1, connection, {}, table, QStringLiteral("Province"), false, {}, false, {}))
        showDatabaseError(this, dm->lastError());
    // Loads every city, since no province has been typed yet.
    loadCities(QString());
    if (!ComboBoxLoadData(*dm, ComboBox3, connection, {}, table, QStringLiteral("AreaCode"), false, {}, false, {}))
        showDatabaseError(this, dm->lastError());
    if (!ComboBoxLoadData(*dm, ComboBox4, connection, {}, table, QStringLiteral("PostalCode"), false, {}, false, {}))
        showDatabaseError(this, dm->lastError());

    // The province narrows the cities however its text changes: typed, picked or found by pinyin.
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this](const QString& text) { loadCities(text); });
    connect(btnFind, &QPushButton::clicked, this, &TfrmInfoPostalCode::Search);
    connect(DBGrid_PostalCode, &TDBGrid::recordDoubleClicked, this, &TfrmInfoPostalCode::ShowRecord);
}

void TfrmInfoPostalCode::loadCities(const QString& province)
{
    // Blank or spaces-only text stands for all cities.
    const QString wanted = province.trimmed().isEmpty() ? QString() : province;
    // Selecting the province item whose text differs only in letter case is no change of province.
    if (ComboBox2->count() > 0 && wanted.compare(m_citiesOf, Qt::CaseInsensitive) == 0)
        return;
    // The early return needs a non-empty city list, so an empty list is always reloaded, even for
    // the same province.
    TDataModuleResourceData* dm = DataModuleResourceData;
    bool ok;
    // The province is bound as :Province and compared with =, so only a full name narrows the
    // list; after typing just the first character of a province, no cities are listed.
    if (wanted.isEmpty())
        ok = ComboBoxLoadData(*dm, ComboBox2, &dm->ADOConnection_PostalCode, {}, QStringLiteral("PostalCode"),
                                  QStringLiteral("City"), false, {}, false, {});
    else
        ok = ComboBoxLoadData(*dm, ComboBox2, &dm->ADOConnection_PostalCode, {}, QStringLiteral("PostalCode"),
                                  QStringLiteral("City"), false, {}, false, QStringLiteral(" where Province = :Province"),
                                  {{QStringLiteral("Province"), wanted}});
    // Remembers which province the list now belongs to, so a later change to the same text skips
    // the query.
    m_citiesOf = wanted;
    if (!ok)
        showDatabaseError(this, dm->lastError());
}

void TfrmInfoPostalCode::Search()
{
    // GetComboSelectedValue yields -1 for a combo with no choice; it is passed the message for
    // text that is not in the list.
    const bool province = GetComboSelectedValue(ComboBox1, QStringLiteral("您填写的省份不存在，请重新确认！")) != QLatin1String("-1");
    const bool city = GetComboSelectedValue(ComboBox2, QStringLiteral("您填写的城市份不存在，请重新确认！")) != QLatin1String("-1");
    const bool area = GetComboSelectedValue(ComboBox3, QStringLiteral("您填写的电话区号不存在，请重新确认！")) != QLatin1String("-1");
    const bool postal = GetComboSelectedValue(ComboBox4, QStringLiteral("您填写的邮政编码不存在，请重新确认！")) != QLatin1String("-1");
    // With nothing chosen the search stops here, so the WHERE clause below always has at least one
    // condition.
    if (!province && !city && !area && !postal) {
        Prompt::information(QStringLiteral("请选择条件！"), this);
        return;
    }

    QStringList conditions;
    QList<std::pair<QString, QString>> values;
    // Each chosen combo adds "Column like :Column", with the column name also used as the
    // parameter name, and records the like pattern of its text. For province 江苏 and postal code 21
    // the statement is: select * from PostalCode where Province like :Province and PostalCode like
    // :PostalCode.
    auto contains = [&](bool chosen, const char* column, const QComboBox* combo) {
        if (!chosen)
            return;
        const QString name = QLatin1String(column);
        conditions << name + QStringLiteral(" like :") + name;
        values.append({name, SqlCondition::likePattern(combo->currentText())});
    };
    contains(province, "Province", ComboBox1);
    contains(city, "City", ComboBox2);
    contains(area, "AreaCode", ComboBox3);
    contains(postal, "PostalCode", ComboBox4);

    TDataSetModel& dataSet = DataModuleResourceData->ADOQuery_PostalCode;
    dataSet.setSql(QStringLiteral("select * from PostalCode where ") + conditions.join(QStringLiteral(" and ")));
    // The values are bound after setSql, one per condition added.
    for (const auto& [name, pattern] : values)
        dataSet.bindPlainText(name, pattern);
    if (!dataSet.open()) {
        showDatabaseError(this, dataSet.lastError());
        return;
    }
    InfoLibSearch::reportFound(dataSet.recordCount(), QStringLiteral("没有找到符合条件的记录"), this);
}

void TfrmInfoPostalCode::ShowRecord(int record)
{
    const TDataSetModel& dataSet = DataModuleResourceData->ADOQuery_PostalCode;
    // Double clicks outside the loaded rows are ignored.
    if (record < 0 || record >= dataSet.recordCount())
        return;
    TfrmInfoPostalCodeProperty dialog(this);
    dialog.setRecord(dataSet.text(record, QStringLiteral("Province")), dataSet.text(record, QStringLiteral("City")),
                     dataSet.text(record, QStringLiteral("PostalCode")), dataSet.text(record, QStringLiteral("AreaCode")));
    dialog.exec();
}
