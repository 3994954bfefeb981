#pragma once

#include "WindowInterfaces.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

// The dialog in which the user creates and edits one action, single or repeating.
//
// Openers (through the window registry by the name "TfrmActionProperty") call, in this order:
// LoadRecord(key or -1) (IRecordWindow), optionally one preset (IDatedEditor::SetDoDate,
// IRecordPreset), optionally SetOnSaved (ISavedNotify), exec(), and clear OnSaved again.
// exec() answers Rejected at once when LoadAction could not read the action.
class TfrmActionProperty : public QDialog,
                           public IRecordWindow,
                           public IRecordPreset,
                           public IDatedEditor,
                           public ISavedNotify {
    Q_OBJECT
public:
    explicit TfrmActionProperty(QWidget* parent = nullptr);

    // Prepares the dialog for the action of that key, or for a new one (-1). False (after a
    // message) when the row cannot be read; the dialog then does not open.
    bool LoadAction(int key);
    bool LoadRecord(int key) override { return LoadAction(key); }
    // The day of a new action (the calendar's chosen day).
    void SetDoDate(const QDate& date) override;
    // Links the action to a record of the calling window and fills the other related combos from
    // it. A key below 0 or NoneId links nothing.
    void PresetCustomer(int key) override;
    void PresetCorrMan(int key) override;
    void PresetProject(int key) override;
    void PresetContract(int key) override;
    // Validates the input and saves the action with its occurrences (the OK button).
    bool ValidateAndSaveAction();
    void SetOnSaved(std::function<void()> onSaved) override
    {
        ConnectOnSaved(this, &TfrmActionProperty::OnSaved, &m_onSavedConnection, std::move(onSaved));
    }

    int exec() override;

    int ActionId = -1;   // -1 for a new action; the key after the first save
    int FatherId = -1;   // the master's key when an occurrence is edited alone
    int TemplateId = -1; // the chosen ActionTemplate, -1 for none

signals:
    // After every successful save.
    void OnSaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMetaObject::Connection m_onSavedConnection;
    void buildGeneralPage(QWidget* page);
    void buildRedoPage(QWidget* page);
    void fillKeywordCombos();
    void resetToNew();
    bool loadRow(int key, QStringList* values);
    void showRow(const QStringList& values);
    void selectStoredKey(QComboBox* combo, const QString& stored);
    void setRelated(QComboBox* combo, int key, const QString& name, bool withNone);

    void cbxActionMethodSelect(bool userChoice);
    void cbxImportanceSelect();
    void cbxUseTemplateClick();
    void btnSetTemplateClick();
    void relatedComboSelect(QComboBox* combo);
    void rgpRedoModeClick(int mode);
    void applyFinishedState();
    void updateTimeControls();
    void updateEndModeControls();
    bool ValidateActionInput();
    QStringList actionValues() const;
    int redoMode() const;

    bool m_loadFailed = false;

    QTabWidget* pclAll;
    QGroupBox* gbxTime;
    QGroupBox* gbxRelated;
    QGroupBox* gbxMethod;
    QGroupBox* gbxContent;
    QLineEdit* edtSubject;
    QPlainTextEdit* mmoContent;
    QDateTimeEdit* dtpDoDate;
    QCheckBox* cbxDoTime;
    QTimeEdit* dtpDoTime;
    QCheckBox* cbxWarningSpace;
    QLineEdit* edtWarningSpace;
    QComboBox* cbxWarningSpaceUnit;
    QComboBox* cbxImportance;
    QComboBox* cbxCustomer;
    QComboBox* cbxCorrMan;
    QComboBox* cbxProject;
    QComboBox* cbxContract;
    QComboBox* cbxActionMethod;
    QCheckBox* cbxUseTemplate;
    QLabel* lblTemplateName;
    QPushButton* btnSetTemplate;
    QCheckBox* cbxAutoexecute;

    QGroupBox* rgpRedoMode;
    QButtonGroup* redoModeButtons;
    QGroupBox* gbxRedoOptions;
    QLineEdit* edtRedoStep;
    QLabel* lblRedoStep;
    QListWidget* clbRedoCondition;
    QGroupBox* gbxContinue;
    QDateTimeEdit* dtpRedoBeginDate;
    QRadioButton* rbnEndMode1;
    QLineEdit* edtRedoMaxTime;
    QRadioButton* rbnEndMode2;
    QDateTimeEdit* dtpRedoEndDate;
    QCheckBox* cbxFinished;
    QPlainTextEdit* mmoResult;

    QPushButton* bbnOk;
    QPushButton* bbnCancel;
};
