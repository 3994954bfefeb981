#pragma once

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
// LoadAction(key or -1), optionally one preset (SetDoDate, PresetCustomer, PresetCorrMan,
// PresetProject, PresetContract), optionally connect to OnSaved, exec(), and disconnect again.
// exec() answers Rejected at once when LoadAction could not read the action.
class TfrmActionProperty : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ActionId MEMBER ActionId)
    Q_PROPERTY(int FatherId MEMBER FatherId)
    Q_PROPERTY(int TemplateId MEMBER TemplateId)
public:
    explicit TfrmActionProperty(QWidget* parent = nullptr);

    // Prepares the dialog for the action of that key, or for a new one (-1). False (after a
    // message) when the row cannot be read; the dialog then does not open.
    Q_INVOKABLE bool LoadAction(int key);
    // The day of a new action (the calendar's chosen day).
    Q_INVOKABLE void SetDoDate(const QDate& date);
    // Links the action to a record of the calling window and fills the other related combos from
    // it. A key below 0 or NoneId links nothing.
    Q_INVOKABLE void PresetCustomer(int key);
    Q_INVOKABLE void PresetCorrMan(int key);
    Q_INVOKABLE void PresetProject(int key);
    Q_INVOKABLE void PresetContract(int key);
    // Validates the input and saves the action with its occurrences (the OK button).
    Q_INVOKABLE bool ValidateAndSaveAction();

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
