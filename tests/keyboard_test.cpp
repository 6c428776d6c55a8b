#include "window_driver.h"

#include <QRadioButton>
#include <QScrollBar>
#include <set>

namespace {

// Every control that Tab (or Maj+Tab) reaches, once round the window.
std::set<QWidget*> tabRound(WindowDriver& d, Qt::Key direction) {
    std::set<QWidget*> reached;
    for (int tries = 0; tries < 40; ++tries) {
        key(d, direction);
        if (!reached.insert(QApplication::focusWidget()).second)
            break;
    }
    return reached;
}

Ctl chosenView(WindowDriver& d) {
    for (Ctl id : {Ctl::Option1, Ctl::Option3, Ctl::Option5})
        if (d.controls().option(id)->isChecked())
            return id;
    return Ctl::Count;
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
        {"option \"100\" chosen from the keyboard, then a new attempt and Space",
         [](WindowDriver& d) {
             d.reachResult();
             tabTo(d, Ctl::Option1);
             key(d, Qt::Key_Right);
             key(d, Qt::Key_Right);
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

// One rule for the arrows in the result: they pan, except on the view options when the
// keyboard brought the focus there (Tab, Maj+Tab, the result shown after Entrée): there they
// choose the view, until the next click.
TEST(Keyboard, ArrowsPanUnlessTheKeyboardReachedTheViewOptions) {
    const struct {
        const char* what;
        std::function<void(WindowDriver&)> then;
        bool choosesView;
    } cases[] = {
        {"result reached with the mouse", [](WindowDriver&) {}, false},
        {"view \"100\" chosen with the mouse", [](WindowDriver& d) { d.click(Ctl::Option5); },
         false},
        {"options reached with Tab", [](WindowDriver& d) { tabTo(d, Ctl::Option1); }, true},
        {"options reached with Maj+Tab",
         [](WindowDriver& d) { tabTo(d, Ctl::Option1, Qt::Key_Backtab); }, true},
        {"options reached with Tab, then a view clicked",
         [](WindowDriver& d) {
             tabTo(d, Ctl::Option1);
             d.click(Ctl::Option3);
         },
         false},
        {"options reached with Tab, then a click on the view",
         [](WindowDriver& d) {
             tabTo(d, Ctl::Option1);
             d.clickViewport({300, 300});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowDriver d;
        activate(d);
        d.reachResult();
        c.then(d);
        QScrollBar* h = d.controls().scrollBar(Ctl::HScroll1);
        const int value = h->value();
        const Ctl view = chosenView(d);
        key(d, Qt::Key_Right);
        if (c.choosesView) {
            EXPECT_NE(chosenView(d), view);
            EXPECT_EQ(h->value(), value);
        } else {
            EXPECT_EQ(chosenView(d), view);
            EXPECT_GT(h->value(), value);
        }
    }
}

// The focus starts on the reference map, where the first step is, goes to the chosen view
// when the result shows (from the mouse or from the keyboard) and back to the map at a new
// attempt; Tab and Maj+Tab reach only the chosen view among the options.
TEST(Keyboard, FocusFollowsTheSteps) {
    WindowDriver d;
    activate(d);
    EXPECT_EQ(QApplication::focusWidget(), d.controls().widget(Ctl::Picture1));

    d.reachResult();
    EXPECT_EQ(QApplication::focusWidget(), d.controls().widget(Ctl::Option1));
    d.click(Ctl::Option5);
    for (Qt::Key direction : {Qt::Key_Tab, Qt::Key_Backtab}) {
        const std::set<QWidget*> reached = tabRound(d, direction);
        EXPECT_TRUE(reached.count(d.controls().widget(Ctl::Option5)));
        EXPECT_FALSE(reached.count(d.controls().widget(Ctl::Option1)));
        EXPECT_FALSE(reached.count(d.controls().widget(Ctl::Option3)));
    }
    tabTo(d, Ctl::Option5, Qt::Key_Backtab);
    key(d, Qt::Key_Left);
    EXPECT_EQ(chosenView(d), Ctl::Option3) << "the arrow moved the choice with the focus";
    EXPECT_EQ(QApplication::focusWidget(), d.controls().widget(Ctl::Option3));

    tabTo(d, Ctl::newtest);
    key(d, Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), d.controls().widget(Ctl::Picture1));
}
