#pragma once

#include "InfoListProperty.h"
#include "InfoListWindow.h"

class QComboBox;
class QLabel;

// The web addresses: the information list with an import of the browser favourites; a double
// click opens an address in the browser.
class TfrmInfoWebURL : public TInfoListWindow {
    Q_OBJECT
public:
    explicit TfrmInfoWebURL(QWidget* parent = nullptr);

    QPushButton* btnImport; // 导入

public slots:
    void ImportFavorites();

protected:
    TfrmInfoListProperty* createEditor() override;
    void recordDoubleClicked(int record) override;
};

// One web address.
class TfrmInfoWebURLProperty : public TfrmInfoListProperty {
    Q_OBJECT
public:
    explicit TfrmInfoWebURLProperty(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Asks for the category the imported addresses go into.
class TfrmGetWebURLType : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetWebURLType(QWidget* parent = nullptr);

    QComboBox* ComboBox1;
    QPushButton* btnEditType;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    qint64 selectedType() const;

private:
    void loadTypes();
};

// Shown while the favourites are imported.
class TfrmWaitForFavoritesWebURL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWaitForFavoritesWebURL(QWidget* parent = nullptr);
};
