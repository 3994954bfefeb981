#pragma once

#include <QStringList>
#include <QWidget>

#include "SqlCondition.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The city bus lines of the reference database "Bus.mdb": for the city chosen, the lines whose
// name contains a text, or the ways from one stop to another, directly or with one change.
//
// Each city has three tables named after its prefix (City.JM): prefix_Line, prefix_Stations and
// prefix_LineSource. The prefix comes from the database, not from the program, so it is checked
// before it names a table.
class TfrmInfoBus : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfoBus(QWidget* parent = nullptr);

    QComboBox* ComboBox1;     // cities
    QLineEdit* LabeledEdit1;  // 线路
    QLineEdit* LabeledEdit2;  // 起点
    QLineEdit* LabeledEdit3;  // 终点
    QPushButton* btnFind;
    QTreeWidget* lvwAll;
    QPlainTextEdit* mmoRemark;

    // A prefix that can name a table: letters, digits and underscores only.
    static bool IsTablePrefix(const QString& prefix);
    // The indexes the look-ups of a city need; a city loaded without them gets them on its first
    // search.
    static QStringList IndexStatements(const QString& prefix);
    static SqlCondition LinesStatement(const QString& prefix, const QString& lineText);
    static SqlCondition StopStatement(const QString& prefix, const QString& stopName);
    // Rows: the line's name.
    static SqlCondition DirectStatement(const QString& prefix, qint64 startStop, qint64 endStop);
    // Rows: the first line's name, the change stop's name, the second line's name.
    static SqlCondition OneChangeStatement(const QString& prefix, qint64 startStop, qint64 endStop);

    struct Change {
        QString firstLine, changeStop, secondLine;
    };
    // The texts of the summary, each ending with a line break.
    static QString DirectText(const QStringList& lines, const QString& start, const QString& end);
    static QString OneChangeText(const QList<Change>& ways, const QString& start, const QString& end);

public slots:
    void Search();
    void ShowPassBy(QTreeWidgetItem* item);

private:
    // The table prefix of the chosen city, or empty after telling the user why there is none.
    QString cityPrefix();
    // False after showing why the database refused; *stop is -1 when no stop has that name.
    bool findStop(const QString& prefix, const QString& name, qint64* stop);
    void searchRoutes(const QString& prefix);

    QStringList m_indexedCities;
};
