#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The splash window shown while the main window and the shared dialogs are created. It has no
// owner and lives until the main window is first shown.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    // Moves the progress bar on by step; it stops at its maximum.
    void Advance(int step);

    QLabel* lblProduct;
    QLabel* lblVersion;
    QProgressBar* pbrLoading;
};

extern TfrmSplash* frmSplash;
