#include "window_driver.h"

#include <QLabel>
#include <QScrollBar>

namespace {

// Asking for a control as a kind it is not is a fault of the caller: the program stops with a
// message naming the control and the kind, instead of going on with a null pointer.
TEST(ControlsDeathTest, AControlAskedForAsAnotherKindStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WindowDriver d;
    Controls& c = d.controls();
    EXPECT_DEATH(c.picture(Ctl::suite1), "the control suite1 is not a PictureBox");
    EXPECT_DEATH(c.scrollBar(Ctl::Picture1), "the control Picture1 is not a QScrollBar");
    EXPECT_DEATH(c.option(Ctl::HScroll1), "the control HScroll1 is not a QRadioButton");
    EXPECT_DEATH(c.button(Ctl::notice), "the control notice is not a QAbstractButton");
    EXPECT_DEATH(c.label(Ctl::Option1), "the control Option1 is not a QLabel");
    // The right kind is given as it is.
    EXPECT_EQ(c.scrollBar(Ctl::HScroll1), c.widget(Ctl::HScroll1));
}

} // namespace
