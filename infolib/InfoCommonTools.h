#pragma once

#include "InfoListProperty.h"
#include "InfoListWindow.h"

class QToolButton;

// The program shortcuts: the information list of programs and documents to start; a double click
// starts one.
class TfrmInfoCommonTools : public TInfoListWindow {
    Q_OBJECT
public:
    explicit TfrmInfoCommonTools(QWidget* parent = nullptr);

    // Starts a program directly (never through a shell) and opens a document with the desktop's
    // program for it; a path that no longer exists is reported.
    static bool StartShortcut(const QString& path, QWidget* parent);

protected:
    TfrmInfoListProperty* createEditor() override;
    void recordDoubleClicked(int record) override;
};

// One program shortcut.
class TfrmInfoCommonToolsProperty : public TfrmInfoListProperty {
    Q_OBJECT
public:
    explicit TfrmInfoCommonToolsProperty(QWidget* parent = nullptr);

    QToolButton* btnBrowse;

private:
    QString m_chosen; // the file chosen last in this editor
};
