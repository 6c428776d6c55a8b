// The window as the user sees it: every control's background and caption colours probed on a
// grab of the window, the frame's caption, and the fixed texts in their boxes.

#include "window_driver.h"

#include "window/notice_line.h"
#include "window/quick_scroll_bar.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kNavy = qRgb(0, 0, 64);
constexpr QRgb kLavender = qRgb(192, 192, 255);
constexpr QRgb kOrange = qRgb(255, 128, 0);
constexpr QRgb kLightYellow = qRgb(255, 255, 192);
constexpr QRgb kYellow = qRgb(255, 255, 128);
constexpr QRgb kFrameBlue = qRgb(128, 128, 255);
constexpr QRgb kNoCaption = 1; // not a colour: the control shows no caption

// The design's colours, written out here rather than read from the control table.
struct Look {
    Ctl id;
    QRgb back, text;
    bool bold;
};
constexpr Look kLooks[] = {
    {Ctl::Command2, kLavender, kBlack, true},      {Ctl::Text5, kLightYellow, kBlack, true},
    {Ctl::Command1, kLavender, kBlack, true},      {Ctl::suite1, kOrange, kBlack, true},
    {Ctl::Text4, kLightYellow, kBlack, false},     {Ctl::Text3, kLightYellow, kBlack, false},
    {Ctl::Text2, kLightYellow, kBlack, false},     {Ctl::Text1, kLightYellow, kBlack, false},
    {Ctl::patience, kNavy, kWhite, false},         {Ctl::clear, kLavender, kBlack, true},
    {Ctl::frame1, kFrameBlue, kBlack, true},       {Ctl::newtest, kLavender, kBlack, true},
    {Ctl::chargezone, kLavender, kBlack, true},    {Ctl::suite2, kOrange, kBlack, true},
    {Ctl::Label6, kYellow, kBlack, true},          {Ctl::notice, kNavy, kYellow, true},
    {Ctl::Option5, kFrameBlue, kNoCaption, false}, {Ctl::Option3, kFrameBlue, kNoCaption, false},
    {Ctl::Option1, kFrameBlue, kNoCaption, false}, {Ctl::Label5, kFrameBlue, kBlack, true},
    {Ctl::Label3, kFrameBlue, kBlack, true},       {Ctl::Label1, kFrameBlue, kBlack, true},
};

int difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The part of a control that shows its own background and caption, without its border.
QRect inner(const QWidget* w, const QWidget* window) {
    int border = 0;
    if (qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QRadioButton*>(w))
        border = 3;
    else if (const auto* frame = qobject_cast<const QFrame*>(w))
        border = frame->frameWidth();
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size())
        .adjusted(border, border, -border, -border);
}

QRgb mostFrequent(const QImage& shot, QRect area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(),
                            [](auto a, auto b) { return a.second < b.second; })
        ->first;
}

// The pixel that stands out most from the background: the full colour of a caption's strokes.
QRgb farthestFrom(const QImage& shot, QRect area, QRgb back) {
    QRgb best = back;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (difference(shot.pixel(x, y), back) > difference(best, back))
                best = shot.pixel(x, y);
    return best;
}

QString colourName(QRgb c) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Shows exactly the listed window-level controls, as one step of the work would.
void showOnly(WindowDriver& d, const std::vector<Ctl>& shown) {
    for (const ControlSpec& row : controlTable())
        if (row.container == Container::Window && row.id != Ctl::Picture9)
            d.controls().hide(row.id);
    for (Ctl id : shown)
        d.controls().show(id);
}

// A control's fixed text as it is shown, line breaks as "\n".
QString shownText(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(w))
        return frame->title();
    return {};
}

} // namespace

TEST(WindowLook, EveryShownControlHasItsDesignColours) {
    WindowDriver d;
    // Steps of the work that between them show every control with a colour of its own.
    const std::vector<std::vector<Ctl>> arrangements = {
        {Ctl::Label6, Ctl::Text1, Ctl::clear, Ctl::suite1, Ctl::Command1, Ctl::Text5},
        {Ctl::Label6, Ctl::Text2, Ctl::chargezone, Ctl::Command2, Ctl::Text5},
        {Ctl::Label6, Ctl::Text3, Ctl::suite2, Ctl::Text5},
        {Ctl::Label6, Ctl::Text4, Ctl::suite2, Ctl::Text5},
        {Ctl::patience, Ctl::pb, Ctl::Text5},
        {Ctl::newtest, Ctl::frame1, Ctl::Text5, Ctl::notice},
    };
    std::map<Ctl, int> probed;
    for (const auto& shown : arrangements) {
        showOnly(d, shown);
        if (d.controls().isShown(Ctl::notice))
            d.controls().notice().say(QStringLiteral("Choisissez un autre point."));
        const QImage shot = d.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const Look& look : kLooks) {
            QWidget* w = d.controls().widget(look.id);
            if (!w->isVisibleTo(d.window.get()))
                continue;
            ++probed[look.id];
            const QString what = QString::fromLatin1(controlSpec(look.id).name);
            SCOPED_TRACE(what.toStdString());
            const QRect area = inner(w, d.window.get());
            const QRgb back = mostFrequent(shot, area);
            EXPECT_EQ(back, look.back) << "background " << colourName(back).toStdString();
            if (look.text != kNoCaption) {
                // Strokes of the regular weight stay a few levels short of their full colour.
                const QRgb text = farthestFrom(shot, area, back);
                EXPECT_LE(difference(text, look.text), 12)
                    << "caption " << colourName(text).toStdString();
            }
            EXPECT_EQ(w->font().bold(), look.bold);
        }
    }
    for (const Look& look : kLooks)
        EXPECT_GT(probed[look.id], 0) << controlSpec(look.id).name << " never probed";
}

TEST(WindowLook, OptionButtonsSitOnTheFrameColourWithAWhiteCircle) {
    WindowDriver d;
    d.controls().show(Ctl::frame1);
    const QImage shot = d.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (Ctl id : {Ctl::Option1, Ctl::Option3, Ctl::Option5}) {
        SCOPED_TRACE(controlSpec(id).name);
        const QRect area = inner(d.controls().widget(id), d.window.get());
        for (QPoint corner :
             {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
            EXPECT_EQ(shot.pixel(corner), kFrameBlue) << corner.x() << ", " << corner.y();
        // The circle's inside, beside its centre (the selected one holds a dot there).
        EXPECT_EQ(shot.pixel(area.center() + QPoint(0, 4)), kWhite);
    }
}

TEST(WindowLook, FrameCaptionIsSetInFromTheLeftEdge) {
    WindowDriver d;
    d.controls().show(Ctl::frame1);
    const QImage shot = d.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QWidget* frame = d.controls().widget(Ctl::frame1);
    const QRect r(frame->mapTo(d.window.get(), QPoint(0, 0)), frame->size());
    const int captionHeight = QFontMetrics(frame->font()).height();
    // The caption's first column: the first one, on the caption's rows, with a dark stroke.
    int first = -1;
    for (int x = r.left(); x <= r.right() && first < 0; ++x)
        for (int y = r.top(); y < r.top() + captionHeight; ++y)
            if (difference(shot.pixel(x, y), kBlack) < 64) {
                first = x - r.left();
                break;
            }
    EXPECT_GE(first, 4) << "the caption touches the frame's left edge";
    EXPECT_LE(first, 12) << "the caption stands far from the frame's left edge";
    // The frame's border runs on both sides of the caption, under the caption's middle row.
    EXPECT_NE(shot.pixel(r.left() + 2, r.top() + captionHeight / 2), kFrameBlue);
    EXPECT_NE(shot.pixel(r.right() - 3, r.top() + captionHeight / 2), kFrameBlue);
}

TEST(WindowLook, FixedTextsFitTheirBoxesLineByLine) {
    WindowDriver d;
    for (Ctl id : {Ctl::Text1, Ctl::Text2, Ctl::Text3, Ctl::Text4, Ctl::Text5, Ctl::patience}) {
        SCOPED_TRACE(controlSpec(id).name);
        auto* box = d.controls().label(id);
        const QRect room = box->contentsRect().adjusted(box->margin(), box->margin(),
                                                        -box->margin(), -box->margin());
        const QFontMetrics metrics(box->font());
        // A line broken by hand is never broken again by the box.
        for (const QString& line : box->text().split(u'\n', Qt::SkipEmptyParts)) {
            if (id == Ctl::Text3)
                break; // one paragraph, wrapped by the box
            QString kept = line;
            while (kept.endsWith(u' '))
                kept.chop(1);
            EXPECT_LE(metrics.horizontalAdvance(kept), room.width()) << line.toStdString();
        }
        // The closing line break only adds an empty line below the text.
        QString text = box->text();
        if (text.endsWith(u'\n'))
            text.chop(1);
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text);
        EXPECT_LE(wrapped.height(), room.height()) << text.toStdString();
    }
    for (Ctl id :
         {Ctl::Command1, Ctl::Command2, Ctl::chargezone, Ctl::newtest, Ctl::clear, Ctl::suite1}) {
        SCOPED_TRACE(controlSpec(id).name);
        auto* button = d.controls().button(id);
        const QRect room = button->rect().adjusted(3, 2, -3, -2); // inside the raised edge
        const QFontMetrics metrics(button->font());
        for (const QString& word : button->text().split(u' ', Qt::SkipEmptyParts))
            EXPECT_LE(metrics.horizontalAdvance(word), room.width()) << word.toStdString();
        EXPECT_LE(metrics.boundingRect(room, Qt::TextWordWrap, button->text()).height(),
                  room.height());
    }
}

TEST(WindowLook, FixedTextsAreSpelledWithTheirAccents) {
    WindowDriver d;
    QString all;
    for (const ControlSpec& row : controlTable())
        all += shownText(d.controls().widget(row.id)) + u'\n';
    for (const char* wrong : {"dés maintenant", "etant", "réference"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(wrong))) << wrong;
    for (const char* right : {"ici dès maintenant", "ville étant le point pivot de référence.",
                              "villes de référence de la"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(right))) << right;
}

TEST(WindowLook, ScrollBarsShownFromKeptPicturesLookAsTheStyleDrawsThem) {
    WindowDriver d;
    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(kYellow));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    host.resize(760, 720);
    QuickScrollBar quick(Qt::Horizontal, &host);
    QScrollBar plain(Qt::Horizontal, &host);
    QuickScrollBar quickDown(Qt::Vertical, &host);
    QScrollBar plainDown(Qt::Vertical, &host);
    quick.setGeometry(0, 0, 727, 17);
    plain.setGeometry(0, 20, 727, 17);
    quickDown.setGeometry(740, 0, 17, 689);
    plainDown.setGeometry(740, 0, 17, 689);
    quick.drawAhead(0, 727, 363, 145);
    EXPECT_EQ(quick.maximum(), 99) << "drawing ahead changes nothing of the bar";
    // The same bar again and again: a kept picture must follow every change of its settings.
    const struct {
        int maximum, value, pageStep;
    } settings[] = {{727, 363, 145}, {727, 0, 145}, {727, 727, 145}, {727, 363, 145},
                    {0, 0, 10},      {100, 50, 1},  {727, 400, 145}};
    for (const auto& s : settings) {
        SCOPED_TRACE(::testing::Message() << s.maximum << " " << s.value << " " << s.pageStep);
        for (QScrollBar* bar : {static_cast<QScrollBar*>(&quick), &plain,
                                static_cast<QScrollBar*>(&quickDown), &plainDown}) {
            bar->setRange(0, s.maximum);
            bar->setPageStep(s.pageStep);
            bar->setValue(s.value);
        }
        for (const auto& [kept, drawn] :
             {std::pair<QWidget*, QWidget*>(&quick, &plain), {&quickDown, &plainDown}}) {
            const QImage a = kept->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage b = drawn->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(a.size(), b.size());
            int worst = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    worst = std::max(worst, difference(a.pixel(x, y), b.pixel(x, y)));
            EXPECT_LE(worst, 1);
        }
    }
}
