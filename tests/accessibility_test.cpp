#include "window_driver.h"

#include "window/accessible_texts.h"
#include "window/keyboard_access.h"
#include "workflow/open_dialog.h"

#include <QAccessible>
#include <QFileSystemModel>
#include <QLocale>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>
#include <map>

namespace {

// Moves the crosshair of the focused map to `target` with the arrow keys, by tens with Maj.
void pointTo(WindowDriver& d, Ctl map, QPoint target) {
    const MapPointer& pointer = d.window->keyboardAccess().pointer(map);
    for (int guard = 0; guard < 400 && pointer.position() != target; ++guard) {
        const QPoint gap = target - pointer.position();
        const int along = gap.x() != 0 ? gap.x() : gap.y();
        const Qt::Key k = gap.x() > 0   ? Qt::Key_Right
                          : gap.x() < 0 ? Qt::Key_Left
                          : gap.y() > 0 ? Qt::Key_Down
                                        : Qt::Key_Up;
        key(d, k, std::abs(along) >= 10 ? Qt::ShiftModifier : Qt::NoModifier);
    }
    ASSERT_EQ(pointer.position(), target) << controlSpec(map).name;
}

Crosshair* crosshairOf(WindowDriver& d, Ctl map) {
    return d.controls().widget(map)->findChild<Crosshair*>();
}

FocusFrame* focusFrame(WindowDriver& d) {
    return d.window->findChild<FocusFrame*>();
}

// --- colours -------------------------------------------------------------------------------

double luminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The weakest contrast, along the outline of `target`, between the window with the focus
// shown and without: at each point of the outline, the best of the pixels within the frame's
// width outside it. A focus mark that fades anywhere on the outline fails.
double weakestFocusContrast(const QImage& focused, const QImage& plain, QRect target) {
    const int band = FocusFrame::kWidth;
    double weakest = 1e9;
    const auto across = [&](QPoint at, QPoint outward) {
        double best = 1.0;
        for (int i = 1; i <= band; ++i) {
            const QPoint p = at + outward * i;
            if (focused.rect().contains(p))
                best = std::max(best, contrast(focused.pixel(p), plain.pixel(p)));
        }
        weakest = std::min(weakest, best);
    };
    for (int x = target.left(); x <= target.right(); ++x) {
        across({x, target.top()}, {0, -1});
        across({x, target.bottom()}, {0, 1});
    }
    for (int y = target.top(); y <= target.bottom(); ++y) {
        across({target.left(), y}, {-1, 0});
        across({target.right(), y}, {1, 0});
    }
    return weakest;
}

QImage grab(WindowDriver& d) {
    return d.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Brings the window to the result with mouse clicks, Annecy and Chambéry on both maps.
void reachResultByMouse(WindowDriver& d) {
    d.reachResult({515, 379}, {506, 401}, {326, 70}, {393, 635});
}

} // namespace

// Every control that a user reaches, found by walking the accessibility tree as a screen
// reader does, has a French name and a description; the view options are not "Option1".
TEST(Accessibility, TreeNamesEveryControlInFrench) {
    WindowDriver d;
    reachResultByMouse(d);
    std::map<QObject*, std::pair<QString, QString>> found;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                               int depth) {
        ASSERT_LT(depth, 20);
        found[node->object()] = {node->text(QAccessible::Name),
                                 node->text(QAccessible::Description)};
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* child = node->child(i))
                walk(child, depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(d.window.get()), 0);

    const std::map<Ctl, QString> expected = {
        {Ctl::Option1, QStringLiteral("Vue 0 : la zone seule")},
        {Ctl::Option3, QStringLiteral("Vue 50 : les deux cartes")},
        {Ctl::Option5, QStringLiteral("Vue 100 : la carte de référence tournée")},
        {Ctl::Picture1, QStringLiteral("Carte de référence")},
        {Ctl::Picture2, QStringLiteral("Zone")},
        {Ctl::Image1, QStringLiteral("Chouette")},
        {Ctl::HScroll1, QStringLiteral("Défilement horizontal")},
        {Ctl::VScroll1, QStringLiteral("Défilement vertical")},
        {Ctl::suite1, QStringLiteral("Suite")},
        {Ctl::clear, QStringLiteral("Effacer")},
        {Ctl::newtest, QStringLiteral("Nouvel essai")},
    };
    for (const auto& [id, name] : expected) {
        const auto it = found.find(d.controls().widget(id));
        ASSERT_NE(it, found.end()) << controlSpec(id).name << " is not in the tree";
        EXPECT_EQ(it->second.first, name) << controlSpec(id).name;
    }
    for (const ControlSpec& row : controlTable()) {
        QWidget* w = d.controls().widget(row.id);
        const bool reached = (w->focusPolicy() & Qt::TabFocus) || row.kind == Kind::PictureBox ||
                             row.kind == Kind::Image || row.kind == Kind::Option;
        if (!reached)
            continue;
        SCOPED_TRACE(row.name);
        const auto it = found.find(w);
        ASSERT_NE(it, found.end());
        const auto& [name, description] = it->second;
        EXPECT_FALSE(name.isEmpty());
        EXPECT_NE(name, QString::fromLatin1(row.name)) << "a code name reaches the user";
        EXPECT_GT(description.size(), 10) << description.toStdString();
    }
}

// Tab and Maj+Tab reach the controls of each step, the view options and the scroll bars in
// result viewing too, and the focused one is framed with a contrast of at least 3:1 all
// around it. A mouse press takes the frame away again.
TEST(Accessibility, FocusIsReachableAndVisible) {
    const struct {
        const char* step;
        std::function<void(WindowDriver&)> reach;
        std::vector<Ctl> controls;
    } steps[] = {
        {"reference marking",
         [](WindowDriver&) {},
         {Ctl::clear, Ctl::suite1, Ctl::Command1, Ctl::Picture1}},
        {"zone choice",
         [](WindowDriver& d) {
             d.click(Ctl::suite1);
             d.clickViewport({515, 379});
             d.clickViewport({506, 401});
         },
         {Ctl::Command2, Ctl::chargezone, Ctl::Picture2}},
        {"zone marking",
         [](WindowDriver& d) {
             d.reachZoneMarking({515, 379}, {506, 401});
         },
         {Ctl::clear, Ctl::suite2, Ctl::Picture2}},
        {"result viewing",
         reachResultByMouse,
         {Ctl::newtest, Ctl::Option1, Ctl::HScroll1, Ctl::VScroll1}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        WindowDriver d;
        activate(d);
        s.reach(d);
        const QImage plain = grab(d);
        for (Ctl id : s.controls) {
            SCOPED_TRACE(controlSpec(id).name);
            tabTo(d, id);
            ASSERT_TRUE(focusFrame(d)->isVisible());
            const QRect target = shownRect(d.controls().widget(id));
            EXPECT_GE(weakestFocusContrast(grab(d), plain, target), 3.0);
        }
        QTest::mouseClick(d.controls().widget(Ctl::Image1), Qt::LeftButton);
        EXPECT_FALSE(focusFrame(d)->isVisible());
        EXPECT_EQ(grab(d), plain) << "a mouse user sees the window as before";
    }
}

// A whole attempt with the keyboard alone: the crosshair points the towns of the example on
// both maps, Entrée marks and picks them, Space presses the buttons, and in the result the
// arrow keys switch the view and, on a scroll bar, pan.
TEST(Accessibility, KeyboardOnlyAttemptReachesTheResult) {
    WindowDriver d;
    activate(d);
    Controls& c = d.controls();
    const QPoint annecy(515, 379), chambery(506, 401);
    const QPoint zoneAnnecy(326, 70), zoneChambery(393, 635);

    tabTo(d, Ctl::Picture1);
    ASSERT_TRUE(crosshairOf(d, Ctl::Picture1)->isVisible());
    const QImage before = d.surface(Ctl::Picture1).image();
    pointTo(d, Ctl::Picture1, annecy);
    EXPECT_EQ(d.surface(Ctl::Picture1).image(), before)
        << "the crosshair is not drawn into the map";
    EXPECT_EQ(crosshairOf(d, Ctl::Picture1)->geometry().center(), annecy);
    key(d, Qt::Key_Return);
    EXPECT_EQ(d.surface(Ctl::Picture1).image().pixel(annecy), qRgb(255, 0, 0)) << "red mark";

    tabTo(d, Ctl::suite1);
    key(d, Qt::Key_Space);
    ASSERT_EQ(d.state().refStep, Step::AwaitingPivot);
    tabTo(d, Ctl::Picture1);
    key(d, Qt::Key_Enter); // the keypad's Entrée picks the pivot where the crosshair stayed
    pointTo(d, Ctl::Picture1, chambery);
    key(d, Qt::Key_Return);
    ASSERT_TRUE(c.isShown(Ctl::Command2));
    EXPECT_EQ(d.state().picks.refX1, annecy.x());
    EXPECT_EQ(d.state().picks.refY1, annecy.y());
    EXPECT_EQ(d.state().picks.refX2, chambery.x());
    EXPECT_EQ(d.state().picks.refY2, chambery.y());

    tabTo(d, Ctl::Command2);
    key(d, Qt::Key_Space);
    tabTo(d, Ctl::suite2);
    key(d, Qt::Key_Space);
    ASSERT_EQ(d.state().zoneStep, Step::AwaitingPivot);
    tabTo(d, Ctl::Picture2);
    pointTo(d, Ctl::Picture2, zoneAnnecy);
    key(d, Qt::Key_Return);
    pointTo(d, Ctl::Picture2, zoneChambery);
    key(d, Qt::Key_Return);
    ASSERT_TRUE(c.isShown(Ctl::newtest)) << "the result is shown";
    EXPECT_EQ(d.state().picks.zoneX1, zoneAnnecy.x());
    EXPECT_EQ(d.state().picks.zoneY2, zoneChambery.y());

    // Shown after Entrée, the result has the focus on the chosen view, whose arrows choose.
    EXPECT_TRUE(c.option(Ctl::Option1)->hasFocus());
    key(d, Qt::Key_Right);
    EXPECT_TRUE(c.option(Ctl::Option3)->isChecked()) << "view 50";
    EXPECT_TRUE(c.isShown(Ctl::Picture7));
    tabTo(d, Ctl::HScroll1);
    const int h = c.scrollBar(Ctl::HScroll1)->value();
    const float left = c.picture(Ctl::Picture7)->left();
    key(d, Qt::Key_Right);
    const int moved = c.scrollBar(Ctl::HScroll1)->value() - h;
    EXPECT_NE(moved, 0);
    EXPECT_EQ(c.picture(Ctl::Picture7)->left(), left - float(moved)) << "the views followed";
}

// Maj+arrows move by 10 pixels, arrows by one, and the crosshair stays on the shown part of
// the map; no crosshair on a map covered by another one.
TEST(Accessibility, CrosshairMovesAndStaysOnTheMap) {
    WindowDriver d;
    activate(d);
    tabTo(d, Ctl::Picture1);
    const MapPointer& pointer = d.window->keyboardAccess().pointer(Ctl::Picture1);
    const QPoint start = pointer.position();
    key(d, Qt::Key_Right, Qt::ShiftModifier);
    key(d, Qt::Key_Up);
    EXPECT_EQ(pointer.position(), start + QPoint(10, -1));
    for (int i = 0; i < 100; ++i)
        key(d, Qt::Key_Left, Qt::ShiftModifier);
    for (int i = 0; i < 100; ++i)
        key(d, Qt::Key_Down, Qt::ShiftModifier);
    const QWidget* client = d.controls().widget(Ctl::Picture1)->parentWidget();
    EXPECT_EQ(pointer.position(), QPoint(0, client->height() - 1));

    d.reachZoneMarking();
    EXPECT_EQ(d.controls().widget(Ctl::Picture1)->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(crosshairOf(d, Ctl::Picture1)->isVisible());
}

// The locale is French whatever the environment: the open-file dialog's columns, types and
// dates are French, and closing it writes no QtProject.conf in the user's folders.
TEST(Locale, FileDialogSpeaksFrenchAndSavesNothing) {
    EXPECT_EQ(QLocale().name(), QStringLiteral("fr_FR"));
    const QString userConfig =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString conf = userConfig + QStringLiteral("/QtProject.conf");
    const bool existedBefore = QFileInfo::exists(conf);
    {
        QFileDialog dialog;
        configureOpenDialog(dialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setDirectory(QString::fromUtf8(NORVANE_SOURCE_DIR));
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Type"));
        EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(),
                  QStringLiteral("Dernière modification"));
        const QModelIndex assets = model->index(QString::fromUtf8(NORVANE_SOURCE_DIR "/assets"), 2);
        EXPECT_EQ(model->data(assets).toString(), QStringLiteral("Dossier"));
        const QModelIndex date = model->index(QString::fromUtf8(NORVANE_SOURCE_DIR "/assets"), 3);
        const QDateTime modified = model->lastModified(date);
        EXPECT_EQ(
            model->data(date).toString(),
            QLocale(QLocale::French, QLocale::France).toString(modified, QLocale::ShortFormat));
    }
    EXPECT_FALSE(QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                     .fileName()
                     .startsWith(userConfig));
    if (!existedBefore) {
        EXPECT_FALSE(QFileInfo::exists(conf));
    }
}
