#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <algorithm>

// Watches the application while it lives: how long each click and key the X server hands it takes
// to be handled (from its arrival until the event loop runs again), and every modal window that
// comes up, which it records and closes, so that a box cannot hold the test.
class InputWatch : public QObject {
public:
    InputWatch()
    {
        qApp->installEventFilter(this);
        connect(&m_modals, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto* box = qobject_cast<QMessageBox*>(modal);
            modals << (box ? box->text() : modal->windowTitle());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_modals.start(20);
    }
    ~InputWatch() override { qApp->removeEventFilter(this); }

    qint64 longest = 0;  // the longest an input took
    QStringList modals;  // the modal windows seen
    QElapsedTimer input; // since the last press of a button or a key arrived

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return false;
        }
        if (!event->spontaneous())
            return false;
        QElapsedTimer arrived;
        arrived.start();
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            input = arrived;
        QMetaObject::invokeMethod(this, [this, arrived] { longest = std::max(longest, arrived.elapsed()); }, Qt::QueuedConnection);
        return false;
    }

private:
    QTimer m_modals;
};
