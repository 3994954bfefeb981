/*
 * Builds a fixed white 440 by 220 face holding five draggable labels, next to a check list with
 * one item per label. Labels and items are created in the same loop, so list row i always belongs
 * to m_labels[i]. The dialog filters each label's mouse events itself: press and move drag the
 * label inside the face, and a double-click changes its font. Unchecking an item hides its label.
 */
#include "SetLatterFace.h"

#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>

TfrmSetLatterFace::TfrmSetLatterFace(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetLatterFace"));
    setWindowTitle(QStringLiteral("信封版面"));
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("pnlFace"));
    face->setFixedSize(440, 220);
    face->setAutoFillBackground(true);
    QPalette white = face->palette();
    white.setColor(QPalette::Window, Qt::white);
    face->setPalette(white);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    const char* const captions[5] = {"收信人邮编", "收信人地址", "收信人名称", "发信人邮编", "发信人地址"};
    const QPoint places[5] = {{20, 10}, {20, 50}, {160, 110}, {330, 190}, {200, 160}};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf8(captions[i]), face);
        label->setObjectName(QStringLiteral("lblFace%1").arg(i + 1));
        label->move(places[i]);
        label->setCursor(Qt::SizeAllCursor);
        label->installEventFilter(this);
        m_labels[i] = label;
        auto* item = new QListWidgetItem(label->text(), CheckListBox1);
        item->setCheckState(Qt::Checked);
    }
    // Connected after the loop, so setting the initial check states above does not run this
    // handler.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_labels[CheckListBox1->row(item)]->setVisible(item->checkState() == Qt::Checked);
    });
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(face);
    layout->addWidget(CheckListBox1);
}

bool TfrmSetLatterFace::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Keeps the grab point inside the label, so the label does not jump to put its corner
        // under the cursor.
        m_dragOffset = static_cast<QMouseEvent*>(event)->position().toPoint();
        return true;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)
            label->move(label->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()) - m_dragOffset);
        return true;
    case QEvent::MouseButtonDblClick: {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, label->font(), this);
        if (ok) {
            label->setFont(font);
            // Resizes the label to the new font so its text is not clipped.
            label->adjustSize();
        }
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
