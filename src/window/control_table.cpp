#include "window/control_table.h"

#include <array>
#include <cassert>

namespace {

constexpr BgrColour kNavy = 0x00400000;
constexpr BgrColour kButtonsA = 0x00FFC0C0;    // light lavender blue
constexpr BgrColour kButtonsB = 0x000080FF;    // orange
constexpr BgrColour kInstruction = 0x00C0FFFF; // light yellow
constexpr BgrColour kFrameBlue = 0x00FF8080;
constexpr BgrColour kHeading = 0x0080FFFF;
constexpr BgrColour kWhite = 0x00FFFFFF;
constexpr BgrColour kSea = 0x00F3DCAC;
constexpr BgrColour kDef = kDefaultColour;

constexpr const char* kCommand1Text =
    "Si vous désirez utiliser votre propre carte de France au format "
    "d'environ: H=689 - L=727   cliquez ici dès maintenant";
constexpr const char* kChargezoneText =
    "Cliquez ici pour charger votre zone, au format d'environ: hauteur 689 "
    "pixels, largeur: 727 pixels.";
constexpr const char* kText1 =
    "Sélectionnez des villes \r\nremarquables sur la Norvane en \r\ncliquant "
    "sur l'image, elles \r\nseront marquées par un \r\npoint rouge.\r\n";
constexpr const char* kText2 =
    "Sélectionnez des points \r\nremarquables sur la zone \r\nen cliquant "
    "sur l'image, ils \r\nseront marqués par un \r\npoint bleu.\r\n";
constexpr const char* kText3 =
    "Sélectionnez deux villes sur la Norvane qui correspondront aux points "
    "de la zone. La première ville étant le point pivot de référence.\r\n";
constexpr const char* kText4 =
    "Sélectionnez deux points \r\nsur la zone qui \r\ncorrespondront aux "
    "deux \r\nvilles de référence de la \r\nNorvane.\r\n";
constexpr const char* kText5 = "Conseil:   Les images en noir et \r\nblanc s'adaptent bien car les "
                               "\r\npoints de repère rouges et bleus \r\nseront encore plus "
                               "visibles.\r\n";
constexpr const char* kPatienceText = "   Patience, c'est un prog. de Brindo excellent, euh\r\n"
                                      "                              et c'est lent!!!   \r\n";

using K = Kind;
using C = Container;

// clang-format off
constexpr std::array<ControlSpec, std::size_t(Ctl::Count)> kControls{{
    // id              name          kind            container     x    y    w     h   shown  text                 back           fore                     bold
    {Ctl::Command2,   "Command2",   K::Button,      C::Window,   808, 280, 137,   89, false, "Ou continuez avec l'exemple en cliquant ici.", kButtonsA, kDef, true},
    {Ctl::Text5,      "Text5",      K::TextBox,     C::Window,   768, 632, 201,   65, true,  kText5,                 kInstruction, kDef,                    true},
    {Ctl::Command1,   "Command1",   K::Button,      C::Window,   792, 352, 161,   73, true,  kCommand1Text,                 kButtonsA,     kDef,                    true},
    {Ctl::suite1,     "suite1",     K::Button,      C::Window,   840, 312,  73,   25, true,  "Suite...",          kButtonsB,     kDef,                    true},
    {Ctl::HScroll1,   "HScroll1",   K::HScrollBar,  C::Window,     8, 696, 727,   17, false, nullptr,             kDef,          kDef,                    false},
    {Ctl::VScroll1,   "VScroll1",   K::VScrollBar,  C::Window,   736,   8,  17,  689, false, nullptr,             kDef,          kDef,                    false},
    {Ctl::Picture9,   "Picture9",   K::Viewport,    C::Window,     8,   8, 727,  689, true,  nullptr,             kDef,          kDef,                    false},
    {Ctl::Text4,      "Text4",      K::TextBox,     C::Window,   808,  48, 137,   81, false, kText4,                 kInstruction,  kDef,                    false},
    {Ctl::Text3,      "Text3",      K::TextBox,     C::Window,   808,  48, 137,   81, false, kText3,                 kInstruction,  kDef,                    false},
    {Ctl::Text2,      "Text2",      K::TextBox,     C::Window,   808,  48, 137,   81, false, kText2,                 kInstruction,  kDef,                    false},
    {Ctl::Text1,      "Text1",      K::TextBox,     C::Window,   808,  48, 137,   81, true,  kText1,                 kInstruction,  kDef,                    false},
    {Ctl::pb,         "pb",         K::ProgressBar, C::Window,   760, 160, 241,   17, false, nullptr,             kDef,          kDef,                    false},
    {Ctl::patience,   "patience",   K::TextBox,     C::Window,   760, 128, 241,   27, false, kPatienceText,                 kNavy,         kSystemWindowBackground, false},
    {Ctl::clear,      "clear",      K::Button,      C::Window,   840, 144,  73,   25, true,  "Effacer",           kButtonsA,     kDef,                    true},
    {Ctl::frame1,     "frame1",     K::Frame,       C::Window,   800, 184, 161,   89, false, "% de transparence", kFrameBlue,    kDef,                    true},
    {Ctl::newtest,    "newtest",    K::Button,      C::Window,   840,  96,  73,   33, false, "Nouvel essai",      kButtonsA,     kDef,                    true},
    {Ctl::chargezone, "chargezone", K::Button,      C::Window,   808, 184, 137,   89, false, kChargezoneText,                 kButtonsA,     kDef,                    true},
    {Ctl::suite2,     "suite2",     K::Button,      C::Window,   840, 312,  73,   25, false, "Suite...",          kButtonsB,     kDef,                    true},
    {Ctl::Image1,     "Image1",     K::Image,       C::Window,   776, 440, 210,  168, true,  nullptr,             kDef,          kDef,                    false, Asset::Owl},
    {Ctl::Label6,     "Label6",     K::Label,       C::Window,   808,  32, 137,   17, true,  " Instructions:",    kHeading,      kDef,                    true},
    // The line under the map that explains a refused pick or an unreadable file.
    {Ctl::notice,     "notice",     K::Label,       C::Window,     8, 718, 727,   22, false, nullptr,             kNavy,         kHeading,                true},

    {Ctl::Option5,    "Option5",    K::Option,      C::Frame1,   128,  56,  17,   17, true,  "Option5",           kFrameBlue,    kDef,                    false},
    {Ctl::Option3,    "Option3",    K::Option,      C::Frame1,    72,  56,  17,   17, true,  "Option3",           kFrameBlue,    kDef,                    false},
    {Ctl::Option1,    "Option1",    K::Option,      C::Frame1,    16,  56,  17,   17, true,  "Option1",           kFrameBlue,    kDef,                    false},
    {Ctl::Label5,     "Label5",     K::Label,       C::Frame1,   124,  40,  22,   13, true,  "100",               kFrameBlue,    kDef,                    true},
    {Ctl::Label3,     "Label3",     K::Label,       C::Frame1,    72,  40,  15,   13, true,  "50",                kFrameBlue,    kDef,                    true},
    {Ctl::Label1,     "Label1",     K::Label,       C::Frame1,    19,  40,   8,   13, true,  "0",                 kFrameBlue,    kDef,                    true},

    {Ctl::Picture10,  "Picture10",  K::PictureBox,  C::Viewport,   0,   0, 1454, 1378, false, nullptr,            kSea,          kDef,                    false, Asset::None, 1},
    {Ctl::Picture7,   "Picture7",   K::PictureBox,  C::Viewport,   0,   0, 1454, 1378, false, nullptr,            kWhite,        kDef,                    false, Asset::None, 1},
    {Ctl::Picture4,   "Picture4",   K::PictureBox,  C::Viewport,   0,   0, 1454, 1378, false, nullptr,            kSea,          kDef,                    false, Asset::None, 2},
    {Ctl::Picture3,   "Picture3",   K::PictureBox,  C::Viewport,   0,   0, 1454, 1378, false, nullptr,            kWhite,        kDef,                    false, Asset::None, 1},
    {Ctl::Picture2,   "Picture2",   K::PictureBox,  C::Viewport,   0,   0,  727,  689, false, nullptr,            kWhite,        kDef,                    false, Asset::ExampleZone, 9},
    {Ctl::Picture1,   "Picture1",   K::PictureBox,  C::Viewport,   0,   0,  727,  689, true,  nullptr,            kDef,          kDef,                    false, Asset::ReferenceMap, 9},
}};
// clang-format on

constexpr WindowSpec kWindow{"Correspondance Norvane-zone", 1050, 747, kNavy};

constexpr bool tableInEnumOrder() {
    for (std::size_t i = 0; i < kControls.size(); ++i)
        if (std::size_t(kControls[i].id) != i)
            return false;
    return true;
}
static_assert(tableInEnumOrder(), "the control table follows the order of Ctl");

} // namespace

const WindowSpec& windowSpec() {
    return kWindow;
}

std::span<const ControlSpec> controlTable() {
    return kControls;
}

const ControlSpec& controlSpec(Ctl id) {
    return kControls[std::size_t(id)];
}

QColor resolveColour(BgrColour colour, QColor platformDefault) {
    if (colour == kSystemWindowBackground)
        return Qt::white;
    if (colour == kDefaultColour)
        return platformDefault;
    return toQColor(colour);
}
