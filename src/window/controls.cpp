#include "window/controls.h"

#include "geography/shipped_map.h"
#include "surface/picture_box.h"
#include "window/colour_button.h"
#include "window/frame_box.h"
#include "window/notice_line.h"
#include "window/quick_scroll_bar.h"
#include "window/start_pictures.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// Border of the viewport: its client area, where the boxes live, is 4 pixels smaller.
constexpr int kViewportBorder = 2;
// The platform's button face, for the controls whose table colour is the default.
constexpr QRgb kFace = qRgb(212, 208, 200);

QString assetPath(Asset asset) {
    switch (asset) {
    case Asset::ReferenceMap:
        return QStringLiteral(":/assets/reference_map.jpg");
    case Asset::ExampleZone:
        return QStringLiteral(":/assets/example_zone.jpg");
    case Asset::Owl:
        return QStringLiteral(":/assets/owl.jpg");
    case Asset::None:
        break;
    }
    return {};
}

// The shipped reference map is read once, by the geography that recognises it: the box
// shares its pixels, so that telling the box's picture for the shipped map compares nothing.
QImage assetImage(Asset asset) {
    if (asset == Asset::ReferenceMap)
        return geo::ShippedMap::instance().picture();
    if (asset == Asset::Owl)
        return owlPicture();
    return asset == Asset::None ? QImage() : QImage(assetPath(asset));
}

// Line breaks are stored as "\r\n"; the label lays out "\n".
QString displayText(const char* text) {
    if (!text)
        return {};
    return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void paintBackground(QWidget* w, const ControlSpec& row) {
    QPalette pal = w->palette();
    if (row.background != kDefaultColour) {
        const QColor back = resolveColour(row.background, QColor());
        pal.setColor(QPalette::Window, back);
        // Only a text box's base takes the colour: the option buttons in the frame inherit its
        // palette and draw their circle in the base colour, the platform's white.
        if (row.kind == Kind::TextBox)
            pal.setColor(QPalette::Base, back);
        // Buttons, options included, fill with the button face unless told otherwise.
        w->setBackgroundRole(QPalette::Window);
        w->setAutoFillBackground(true);
    }
    if (row.foreground != kDefaultColour) {
        const QColor fore = resolveColour(row.foreground, QColor());
        pal.setColor(QPalette::WindowText, fore);
        pal.setColor(QPalette::Text, fore);
    }
    w->setPalette(pal);
    // Set either way: a control inside the bold frame would otherwise inherit its weight.
    QFont f = w->font();
    f.setBold(row.bold);
    w->setFont(f);
}

// One maker per kind of control: each builds the widget with its kind's own settings.

QWidget* makeButton(const ControlSpec& row, QWidget* parent) {
    auto* button = new ColourButton(displayText(row.text),
                                    resolveColour(row.background, QColor(kFace)), parent);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget* makeTextBox(const ControlSpec& row, QWidget* parent) {
    auto* box = new QLabel(displayText(row.text), parent);
    box->setTextFormat(Qt::PlainText);
    box->setWordWrap(true);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Their line breaks were set for a narrow face: the condensed cut keeps each line whole.
    QFont narrow = box->font();
    narrow.setFamily(QStringLiteral("Liberation Sans Narrow"));
    box->setFont(narrow);
    if (row.id != Ctl::patience) {
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setMargin(1);
    }
    return box;
}

QWidget* makeLabel(const ControlSpec& row, QWidget* parent) {
    return new QLabel(displayText(row.text), parent);
}

QWidget* makeScrollBar(const ControlSpec& row, QWidget* parent) {
    auto* bar =
        new QuickScrollBar(row.kind == Kind::HScrollBar ? Qt::Horizontal : Qt::Vertical, parent);
    bar->setRange(0, 0);
    bar->setValue(0);
    return bar;
}

QWidget* makeViewport(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(kViewportBorder);
    return frame;
}

QWidget* makeProgressBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QWidget* makeFrame(QWidget* parent) {
    // The caption comes once the frame has its font (create): it is measured in that face only,
    // and the window's first paint loads no face that it does not draw.
    return new FrameBox(QString(), parent);
}

QWidget* makeImage(const ControlSpec& row, QWidget* parent) {
    auto* image = new QLabel(parent);
    image->setPixmap(QPixmap::fromImage(assetImage(row.picture)));
    return image;
}

QWidget* makeOption(const ControlSpec& row, QWidget* parent) {
    return new QRadioButton(displayText(row.text), parent);
}

QWidget* makePictureBox(const ControlSpec& row, QWidget* parent) {
    const BgrColour background =
        row.background == kDefaultColour ? fromQRgb(kFace) : row.background;
    auto* box = new PictureBox(row.width, row.height, background, row.drawWidth, parent);
    // Decoded when the box is first shown or drawn on: a hidden box costs nothing at start.
    if (row.picture != Asset::None)
        box->surface().setPictureLater([asset = row.picture] { return assetImage(asset); });
    return box;
}

QWidget* makeWidget(const ControlSpec& row, QWidget* parent) {
    switch (row.kind) {
    case Kind::Button:
        return makeButton(row, parent);
    case Kind::TextBox:
        return makeTextBox(row, parent);
    case Kind::Label:
        return makeLabel(row, parent);
    case Kind::HScrollBar:
    case Kind::VScrollBar:
        return makeScrollBar(row, parent);
    case Kind::Viewport:
        return makeViewport(parent);
    case Kind::ProgressBar:
        return makeProgressBar(parent);
    case Kind::Frame:
        return makeFrame(parent);
    case Kind::Image:
        return makeImage(row, parent);
    case Kind::Option:
        return makeOption(row, parent);
    case Kind::PictureBox:
        return makePictureBox(row, parent);
    }
    Q_UNREACHABLE();
}

// A control as the table describes it: its widget, name, colours, place and start state.
QWidget* create(const ControlSpec& row, QWidget* parent) {
    QWidget* w = makeWidget(row, parent);
    w->setObjectName(QString::fromLatin1(row.name));
    if (row.kind != Kind::Button) // a button paints its own face and bold caption
        paintBackground(w, row);
    if (row.kind == Kind::Frame)
        static_cast<FrameBox*>(w)->setTitle(displayText(row.text));
    w->setGeometry(row.x, row.y, row.width, row.height);
    w->setVisible(row.shownAtStart);
    return w;
}

} // namespace

Controls::Controls(QWidget* window) {
    // Siblings created later stand in front, so each container is filled from the back.
    const auto table = controlTable();
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->container == Container::Window)
            widgets_[std::size_t(it->id)] = create(*it, window);

    QWidget* viewportClient = new QWidget(widget(Ctl::Picture9));
    viewportClient->setGeometry(kViewportBorder, kViewportBorder,
                                controlSpec(Ctl::Picture9).width - 2 * kViewportBorder,
                                controlSpec(Ctl::Picture9).height - 2 * kViewportBorder);
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->container == Container::Frame1)
            widgets_[std::size_t(it->id)] = create(*it, widget(Ctl::frame1));
        else if (it->container == Container::Viewport)
            widgets_[std::size_t(it->id)] = create(*it, viewportClient);
    }
    option(Ctl::Option1)->setChecked(true);
    notice_ = std::make_unique<NoticeLine>(*this);
}

Controls::~Controls() = default;

template <class Widget> Widget* Controls::as(Ctl id) const {
    auto* w = qobject_cast<Widget*>(widget(id));
    if (!w)
        qFatal("the control %s is not a %s", controlSpec(id).name,
               Widget::staticMetaObject.className());
    return w;
}

PictureBox* Controls::picture(Ctl id) const {
    return as<PictureBox>(id);
}
Surface& Controls::surface(Ctl id) const {
    return picture(id)->surface();
}
QScrollBar* Controls::scrollBar(Ctl id) const {
    return as<QScrollBar>(id);
}
QRadioButton* Controls::option(Ctl id) const {
    return as<QRadioButton>(id);
}
QAbstractButton* Controls::button(Ctl id) const {
    return as<QAbstractButton>(id);
}
QLabel* Controls::label(Ctl id) const {
    return as<QLabel>(id);
}
QProgressBar* Controls::progress() const {
    return as<QProgressBar>(Ctl::pb);
}

bool Controls::isShown(Ctl id) const {
    return !widget(id)->isHidden();
}

void Controls::setShown(Ctl id, bool shown) {
    if (trace_)
        trace_->push_back((shown ? QStringLiteral("+") : QStringLiteral("-")) +
                          QString::fromLatin1(controlSpec(id).name));
    QWidget* w = widget(id);
    w->setVisible(shown);
    // Qt hands the focus of a hidden control to the next shown one, but leaves it in place when
    // there is none: keys would then still click the hidden control.
    if (!shown)
        if (QWidget* focus = w->window()->focusWidget(); focus && !focus->isVisibleTo(w->window()))
            focus->clearFocus();
}
