#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QToolBox;
class QToolButton;

// An outlook-style navigation bar: a column of pages, one open at a time, each a list of items
// shown as large icons above their captions. A click on an item reports the item; what it runs is
// the owner's business.
class NavBar : public QWidget {
    Q_OBJECT
public:
    explicit NavBar(QWidget* parent = nullptr);

    // Adds a page at the end and answers its index.
    int addPage(const QString& caption);
    // Adds an item at the end of a page. The item's object name is objectName, so that tests and
    // the owner find it again.
    QToolButton* addItem(int page, const QString& caption, const QIcon& icon, const QString& objectName);

    int pageCount() const;
    QString pageCaption(int page) const;
    int activePage() const;
    void setActivePage(int page);
    void setActivePage(const QString& caption);

    QList<QToolButton*> items(int page) const;
    QToolButton* item(const QString& objectName) const;

signals:
    void itemClicked(QToolButton* item);
    void activePageChanged(int page);

private:
    QToolBox* m_pages;
    QList<QList<QToolButton*>> m_items;
};
