#include "window_driver.h"

#include <QRadioButton>

namespace {

// Keys go to the focused control of the active window, as the window system sends them.
void key(WindowDriver& d, Qt::Key k) {
    QTest::keyClick(d.window->windowHandle(), k);
}

void activate(WindowDriver& d) {
    d.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
}

// Tabs until `id` has the focus, as a user reaches a button from the keyboard.
void tabTo(WindowDriver& d, Ctl id) {
    for (int tries = 0; tries < 40 && !d.controls().widget(id)->hasFocus(); ++tries)
        key(d, Qt::Key_Tab);
    ASSERT_TRUE(d.controls().widget(id)->hasFocus()) << controlSpec(id).name;
}

} // namespace

// A control that hides with the focus takes no more keys, even when no shown control can
// take the focus from it.
TEST(Keyboard, HiddenControlsTakeNoKeys) {
    const struct {
        const char* what;
        std::function<void(WindowDriver&)> focusThenHide;
        Qt::Key key;
    } cases[] = {
        {"suite1 clicked from the keyboard, Space again in zone marking",
         [](WindowDriver& d) {
             tabTo(d, Ctl::suite1);
             key(d, Qt::Key_Space);
             d.clickViewport({100, 100});
             d.clickViewport({160, 180});
             d.click(Ctl::Command2);
         },
         Qt::Key_Space},
        {"option \"100\" clicked, then a new attempt and Space",
         [](WindowDriver& d) {
             d.reachResult();
             QTest::mouseClick(d.controls().widget(Ctl::Option5), Qt::LeftButton, {}, QPoint(8, 8));
             ASSERT_TRUE(d.controls().widget(Ctl::Option5)->hasFocus());
             d.click(Ctl::newtest);
         },
         Qt::Key_Space},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowDriver d;
        activate(d);
        c.focusThenHide(d);
        const WorkflowState before = d.state();
        EXPECT_TRUE(d.trace([&] { key(d, c.key); }).empty());
        EXPECT_EQ(d.state().refStep, before.refStep);
        EXPECT_EQ(d.state().zoneStep, before.zoneStep);
        EXPECT_TRUE(d.controls().option(Ctl::Option1)->isChecked());
    }
}
