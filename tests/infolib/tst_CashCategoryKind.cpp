#include "DataModuleResourceData.h"
#include "IncomeAndExpensesType.h"
#include "Prompt.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "XInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The kind of a cash journal category (分类类别, an editable list) chosen with the mouse through
// an X server: a click on its text opens the list as a click on its arrow does, and the list stays
// open after the button is released, for the kind to be chosen from it.
class TestCashCategoryKind : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TDataModuleResourceData> m_module;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(XInput::available(&error), qPrintable(error));
    }

    void init()
    {
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
        DataModuleResourceData = m_module.get();
        Prompt::clearShown();
    }

    void cleanup()
    {
        DataModuleResourceData = nullptr;
        m_module.reset();
        m_folder.reset();
    }

    void kindChosenAfterAClickOnTheText()
    {
        TfrmIncomeAndExpensesType window;
        QComboBox* kind = window.ComboBox1;
        QString error;
        QVERIFY2(XInput::makeActive(&window, &error), qPrintable(error));
        QCOMPARE(kind->currentText(), QStringLiteral("收入"));

        QVERIFY2(XInput::click(kind->lineEdit(), &error), qPrintable(error));
        QCoreApplication::processEvents();
        QVERIFY2(kind->view()->isVisible(), "the list closed when the button was released");

        QAbstractItemView* list = kind->view();
        const QModelIndex expense = list->model()->index(1, 0);
        QCOMPARE(expense.data().toString(), QStringLiteral("支出"));
        QVERIFY2(XInput::click(list->viewport(), &error, list->visualRect(expense).center()), qPrintable(error));
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(kind->currentText(), QStringLiteral("支出"));

        window.LabeledEdit2->setText(QStringLiteral("房租"));
        QVERIFY2(XInput::click(window.btnSaveAndClose, &error), qPrintable(error));
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(Prompt::shownTexts(), QStringList());
        QCOMPARE(TestDb::rows(&m_module->ADOConnection_Main,
                              QStringLiteral("SELECT IncomeAndExpensesType, IncomeAndExpensesTypeProperty FROM IncomeAndExpensesType")),
                 QStringList{QStringLiteral("房租|支出")});
    }
};

KELVRAY_TEST_MAIN(TestCashCategoryKind)
#include "tst_CashCategoryKind.moc"
