#pragma once
// Drives the real window with input events, the way a user's clicks reach it.

#include "surface/picture_box.h"
#include "window/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Control names as a trace lists them: "+name" shown, "-name" hidden.
inline std::vector<QString> names(std::initializer_list<const char*> items) {
    std::vector<QString> out;
    for (const char* i : items)
        out.push_back(QString::fromUtf8(i));
    return out;
}

class WindowDriver {
public:
    WindowDriver() : window(std::make_unique<MainWindow>()) {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    Controls& controls() { return window->controls(); }
    WorkflowState& state() { return window->workflowState(); }
    Surface& surface(Ctl id) { return controls().surface(id); }
    ScrollState& scrollState() { return window->scrollState(); }

    // Whatever shows at this point of the viewport's client area receives the event.
    QWidget* viewportTarget(QPoint p) {
        QWidget* client = controls().widget(Ctl::Picture1)->parentWidget();
        return client->childAt(p);
    }

    void pressViewport(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* target = viewportTarget(p);
        ASSERT_NE(target, nullptr);
        grabber_ = target;
        QTest::mousePress(target, button, {}, target->mapFrom(viewportClient(), p));
    }
    // The release goes to the box that got the press, wherever the pointer is.
    void releaseViewport(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(grabber_, nullptr);
        QTest::mouseRelease(grabber_, button, {}, grabber_->mapFrom(viewportClient(), p));
    }
    void clickViewport(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        pressViewport(p, button);
        releaseViewport(p, button);
    }
    void dragViewport(QPoint from, QPoint to) {
        pressViewport(from);
        releaseViewport(to);
    }
    // Press, release, double-click event, release: what a double-click delivers.
    void doubleClickViewport(QPoint p) {
        pressViewport(p);
        releaseViewport(p);
        const QPointF local = grabber_->mapFrom(viewportClient(), p);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, local, grabber_->mapToGlobal(local),
                        Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(grabber_, &dbl);
        releaseViewport(p);
    }

    // Clicks a button the user can see.
    void click(Ctl id) {
        QWidget* w = controls().widget(id);
        ASSERT_TRUE(w->isVisible()) << controlSpec(id).name << " is not shown";
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // Brings the workflow to zone marking on the first pass, through the example zone.
    void reachZoneMarking(QPoint pivot = {100, 100}, QPoint second = {160, 180}) {
        click(Ctl::suite1);
        clickViewport(pivot);
        clickViewport(second);
        click(Ctl::Command2);
    }

    // Brings the workflow to the result on the first pass, through the example zone, with the
    // given pairs (by default the worked example: the zone pair half as long, a quarter turn).
    void reachResult(QPoint refPivot = {100, 100}, QPoint refSecond = {160, 180},
                     QPoint zonePivot = {300, 200}, QPoint zoneSecond = {340, 170}) {
        reachZoneMarking(refPivot, refSecond);
        click(Ctl::suite2);
        clickViewport(zonePivot);
        clickViewport(zoneSecond);
        ASSERT_TRUE(controls().isShown(Ctl::newtest));
        ASSERT_TRUE(controls().isShown(Ctl::frame1));
    }

    // Answers the next open-file dialog with `path`, or cancels it when `path` is empty.
    static void answerNextDialog(const QString& path) {
        QTimer::singleShot(0, [path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    std::vector<QString> trace(const std::function<void()>& action) {
        std::vector<QString> out;
        controls().setTrace(&out);
        action();
        controls().setTrace(nullptr);
        return out;
    }

    std::unique_ptr<MainWindow> window;

private:
    QWidget* viewportClient() { return controls().widget(Ctl::Picture1)->parentWidget(); }
    QWidget* grabber_ = nullptr;
};

// Keys go to the focused control of the active window, as the window system sends them.
inline void key(WindowDriver& d, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(d.window->windowHandle(), k, mods);
}

inline void activate(WindowDriver& d) {
    d.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
}

// Tabs (or Maj+Tab) until `id` has the focus, at least once, as a user reaches a control from
// the keyboard: the focus frame shows once the keyboard is in use.
inline void tabTo(WindowDriver& d, Ctl id, Qt::Key direction = Qt::Key_Tab) {
    for (int tries = 0; tries < 40; ++tries) {
        key(d, direction);
        if (d.controls().widget(id)->hasFocus())
            return;
    }
    FAIL() << controlSpec(id).name;
}

// The shipped reference map with the pixel `changed` recoloured, saved as `dir`/carte.bmp: a
// user's own map of the same size and nearly the same pixels, with no known projection.
inline QString nearlyTheShippedMap(const QString& dir, QPoint changed) {
    QImage own =
        QImage(QStringLiteral(":/assets/reference_map.jpg")).convertToFormat(QImage::Format_RGB32);
    own.setPixel(changed, qRgb(1, 2, 3));
    const QString path = dir + QStringLiteral("/carte.bmp");
    EXPECT_TRUE(own.save(path, "BMP"));
    return path;
}
