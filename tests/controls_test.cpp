#include "window_driver.h"

#include "geography/shipped_map.h"
#include "surface/built_picture.h"
#include "window/start_pictures.h"

#include <QLabel>
#include <QResource>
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

// The pictures shown at start come decoded with the program: the very pixels that decoding
// their files gives, read in place from the program's own bytes. A resource that is missing or
// not whole falls back on decoding the file.
TEST(BuiltPictures, AreTheDecodedFilesReadInPlace) {
    const struct {
        const QImage& shown;
        const char* decoded;
        const char* encoded;
    } pictures[] = {
        {geo::ShippedMap::instance().picture(), ":/decoded/reference_map.nvpx",
         ":/assets/reference_map.jpg"},
        {owlPicture(), ":/decoded/owl.nvpx", ":/assets/owl.jpg"},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.decoded);
        const QImage decoded =
            QImage(QString::fromLatin1(p.encoded)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(p.shown, decoded);
        EXPECT_EQ(p.shown.format(), QImage::Format_RGB32);
        EXPECT_EQ(p.shown.constBits(),
                  QResource(QString::fromLatin1(p.decoded)).data() + kBuiltPictureHeaderBytes);
    }
    const QImage fallback =
        builtPicture(QStringLiteral(":/decoded/none.nvpx"), QStringLiteral(":/assets/owl.jpg"));
    EXPECT_EQ(fallback, owlPicture());
    EXPECT_NE(fallback.constBits(), owlPicture().constBits());
}

} // namespace
