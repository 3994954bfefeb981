#pragma once

#include "PrintLetterStyle.h"

#include <QImage>
#include <QObject>

#include <array>

class DbConnection;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The options dialog's pages "信封打印" (where and how envelopes and labels print, with a sample of
// the chosen style) and "信封落款" (the sender's texts), kept in row 1 of PrintLetterSettings. The
// dialog adds the pages, loads them when it opens, asks Validate() before it saves and lets
// WriteRow() join its one transaction.
class TEnvelopeOptionPages : public QObject {
    Q_OBJECT
public:
    explicit TEnvelopeOptionPages(QWidget* dialog);

    QWidget* CreatePrintLetterPage();
    QWidget* CreateSenderPage();
    void Load(DbConnection* connection);
    // The edit that holds a value the row cannot take, with the message; nullptr when all is well.
    QLineEdit* Validate(QString* message) const;
    bool WriteRow(DbConnection* connection, QString* error) const;

    // The sample as last drawn (for a look from tests).
    QImage PreviewImage() const;

private:
    void cbxPrintLetterStyleChange();
    void DrawPreview();
    void DestinationClick(int destination);
    void cbxPageTypeChange(int index);
    void PageSizeChange();
    void OrientationClick(int orientation);
    void btnNewPrintLetterStyleClick();
    void btnEditClick();
    void btnRenamePrintLetterStyleClick();
    void btnDeletePrintLetterStyleClick();
    bool editStyle(TPrintLetterItemRect* style);

    QWidget* m_dialog;
    QList<TPrintLetterItemRect> m_styles;
    int m_storedStyleId = -1;
    std::array<bool, LetterItemCount> m_storedContent{};

    QButtonGroup* m_destinationButtons = nullptr;
    QGroupBox* rbxPrintLetterDestination = nullptr;
    QComboBox* cbxPrintLetterStyle = nullptr;
    QPushButton* btnNewPrintLetterStyle = nullptr;
    QPushButton* btnRenamePrintLetterStyle = nullptr;
    QPushButton* btnDeletePrintLetterStyle = nullptr;
    QPushButton* btnEdit = nullptr;
    QWidget* m_previewArea = nullptr;
    QWidget* pnlPrintLetterStylePreview = nullptr;
    QLabel* imgPrintLetterStylePreview = nullptr;
    QLineEdit* edtXCountPerPage = nullptr;
    QLineEdit* edtYCountPerPage = nullptr;
    std::array<QCheckBox*, LetterItemCount> m_contentBoxes{};
    QButtonGroup* m_languageButtons = nullptr;
    QComboBox* cbxPageType = nullptr;
    QLineEdit* edtPageWidth = nullptr;
    QLineEdit* edtPageHeight = nullptr;
    QButtonGroup* m_orientationButtons = nullptr;

    std::array<QLineEdit*, 5> m_senderEdits{};
    std::array<QLineEdit*, 5> m_englishSenderEdits{}; // the address is the memo
    QPlainTextEdit* mmoESenderAddress = nullptr;
};
