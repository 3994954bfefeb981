/*
 * Helpers shared by the search bands of the information lists. A built SqlCondition becomes either
 * bindings on a data set or a named-parameter map. Both paths read the same value list, so one
 * statement can feed either. The remaining helpers create the band's combos and find button, lay
 * out captions, combos and grid, and report the outcome in the status bar or a prompt.
 */
#include "InfoLibSearch.h"

#include "DataSetModel.h"
#include "Prompt.h"
#include "SqlCondition.h"
#include "StatusText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace InfoLibSearch {

void setStatement(TDataSetModel& dataSet, const SqlCondition& statement)
{
    dataSet.setSql(statement.text());
    for (const SqlCondition::Value& v : statement.values()) {
        // Texts bind as plain text and integers as integers. Every other kind, numbers and nulls
        // included, is bound through the statement's own text for that name.
        switch (v.kind) {
        case SqlCondition::Value::Kind::Text:
            dataSet.bindPlainText(v.name, v.text);
            break;
        case SqlCondition::Value::Kind::Integer:
            dataSet.bindInteger(v.name, v.integer);
            break;
        default:
            dataSet.bindText(v.name, statement.valueText(v.name));
            break;
        }
    }
}

QVariantMap parametersOf(const SqlCondition& statement)
{
    QVariantMap parameters;
    for (const SqlCondition::Value& v : statement.values()) {
        // Unlike setStatement, numbers and nulls keep their own types here; a null becomes an
        // invalid QVariant.
        if (v.kind == SqlCondition::Value::Kind::Integer)
            parameters.insert(v.name, v.integer);
        else if (v.kind == SqlCondition::Value::Kind::Number)
            parameters.insert(v.name, v.number);
        else if (v.kind == SqlCondition::Value::Kind::Null)
            parameters.insert(v.name, QVariant());
        else
            parameters.insert(v.name, v.text);
    }
    return parameters;
}

QComboBox* newSearchCombo(const QString& objectName, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setEditable(true);
    // NoInsert keeps a typed text from being added as a new item, so the list holds only items put
    // there by code.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    combo->setMinimumWidth(150);
    return combo;
}

QPushButton* newFindButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("查找"), parent);
    button->setObjectName(QStringLiteral("btnFind"));
    return button;
}

void layOutSearchWindow(QWidget* window, std::initializer_list<std::pair<const char*, QComboBox*>> fields,
                        QPushButton* findButton, QWidget* grid)
{
    auto* band = new QGridLayout;
    int column = 0;
    // Each field takes one column, with its caption in row 0 and its combo in row 1. With two
    // fields, the find button lands in column 2 of row 1 and column 3 takes the spare width.
    for (const auto& [text, combo] : fields) {
        auto* label = new QLabel(QString::fromUtf8(text), window);
        label->setBuddy(combo);
        band->addWidget(label, 0, column);
        band->addWidget(combo, 1, column);
        ++column;
    }
    band->addWidget(findButton, 1, column);
    band->setColumnStretch(column + 1, 1);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(band);
    layout->addWidget(grid, 1);
}

void reportFound(int count, const QString& notFoundMessage, QWidget* parent)
{
    if (count > 0) {
        ShowStatusText(QStringLiteral("找到") + QString::number(count) + QStringLiteral("条符合条件的数据"));
        return;
    }
    // The count of an earlier search no longer describes the grid.
    ShowStatusText(QString());
    Prompt::information(notFoundMessage, parent);
}

void showDatabaseError(QWidget* parent, const QString& error)
{
    if (!error.isEmpty())
        Prompt::information(error, parent);
}

} // namespace InfoLibSearch
