#include "TestWidgets.h"

#include "DBGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace TestWidgets {

QStringList comboItems(const QComboBox& combo, bool values)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << (values ? combo.itemData(i).toString() : combo.itemText(i));
    return out;
}

QStringList gridTitles(const TDBGrid& grid)
{
    QStringList out;
    for (int c = 0; c < grid.gridColumnCount(); ++c)
        out << grid.model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(edit, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

bool clickAction(QAction* action)
{
    for (QObject* o : action->associatedObjects())
        if (auto* b = qobject_cast<QAbstractButton*>(o); b && b->isVisible() && b->isEnabled()) {
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
            return true;
        }
    return false;
}

} // namespace TestWidgets
