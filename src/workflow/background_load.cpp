#include "workflow/background_load.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>

namespace {

bool loading = false;

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Holds back every input while a load runs, except Échap, which cancels it; a close of the
// window cancels the load and is done again once the load is over.
class InputGate : public QObject {
public:
    InputGate(QWidget* window, std::atomic<bool>& cancel) : window_(window), cancel_(cancel) {
        qApp->installEventFilter(this);
    }
    ~InputGate() override { qApp->removeEventFilter(this); }
    bool closeAsked() const { return closeAsked_; }
    bool cancelled() const { return cancelled_; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        if (type == QEvent::Close && target == window_) {
            closeAsked_ = true;
            cancel();
            event->ignore();
            return true;
        }
        return isInput(type);
    }

private:
    void cancel() {
        cancelled_ = true;
        cancel_.store(true);
    }

    QWidget* window_;
    std::atomic<bool>& cancel_;
    bool closeAsked_ = false;
    bool cancelled_ = false;
};

} // namespace

bool pictureLoadUnderWay() {
    return loading;
}

QString loadingNotice() {
    return QStringLiteral("Chargement de l'image en cours\u2026 Échap pour l'annuler.");
}

LoadedPicture loadInBackground(const QString& path, QWidget* window,
                               const std::function<void()>& slow) {
    std::atomic<bool> cancel{false};
    LoadedPicture result;
    QEventLoop loop;
    InputGate gate(window, cancel);
    loading = true;

    QTimer slowTimer;
    slowTimer.setSingleShot(true);
    QObject::connect(&slowTimer, &QTimer::timeout, &loop, [&] {
        if (slow)
            slow();
    });
    slowTimer.start(500);

    // The worker's last act is to post the end of the wait; a posted event outlives the
    // worker, and the loop's destruction drops it if the wait ended another way.
    std::thread worker([&] {
        result = loadPictureFile(path, &cancel);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Ends when the worker is done, or earlier when the application quits.
    loop.exec();
    cancel.store(true); // an application quitting from elsewhere stops the worker too
    worker.join();
    loading = false;

    if (gate.cancelled())
        result = {QImage(), cancelledLoadMessage(), QSize()};
    if (gate.closeAsked() && window)
        QTimer::singleShot(0, window, &QWidget::close);
    return result;
}
