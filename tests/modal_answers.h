#pragma once
// Answers the modal windows of a save (the file dialog, the questions after it) as a user does.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Answers the modal windows as they come up: each step waits for a window of its kind, then
// acts on it from the event loop (its own modal loop may then run).
class ModalAnswers {
public:
    using Step = std::function<bool(QWidget*)>; // false: not the window this step waits for

    explicit ModalAnswers(std::vector<Step> steps) : steps_(std::move(steps)) {
        poll_.callOnTimeout([this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (busy_ || next_ == steps_.size() || modal == nullptr)
                return;
            busy_ = true;
            QTimer::singleShot(0, modal, [this, modal] {
                if (steps_[next_](modal))
                    ++next_;
                busy_ = false;
            });
        });
        poll_.start(10);
    }
    bool done() const { return next_ == steps_.size(); }

    template <class W> static Step on(std::function<void(W*)> act) {
        return [act](QWidget* w) {
            auto* window = qobject_cast<W*>(w);
            if (window == nullptr)
                return false;
            act(window);
            return true;
        };
    }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool busy_ = false;
    QTimer poll_;
};

// Types a name in the dialog's name box, as a user does (selectFile leaves a focused box as it
// is).
inline void typeName(QFileDialog* dialog, const QString& name) {
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(box, nullptr);
    box->setText(name);
}

// A step that types `name` in the file dialog and presses its Enregistrer button.
inline ModalAnswers::Step typeNameAndSave(const QString& name) {
    return ModalAnswers::on<QFileDialog>([name](QFileDialog* dialog) {
        typeName(dialog, name);
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });
}
