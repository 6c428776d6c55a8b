#pragma once
// A scroll bar that keeps the last few pictures of itself. The style takes about a millisecond
// to draw a long bar, and the result shows the bars in the same place every attempt: from a
// kept picture, showing them costs a copy.

#include <QImage>
#include <QScrollBar>
#include <deque>

class QuickScrollBar : public QScrollBar {
    Q_OBJECT
public:
    QuickScrollBar(Qt::Orientation orientation, QWidget* parent);

    // Draws and keeps the bar as it will look at rest with these settings, without changing it.
    void drawAhead(int minimum, int maximum, int value, int pageStep);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The bar as the style draws it for `option`, kept or drawn now.
    const QImage& look(const QStyleOptionSlider& option);

    struct Look {
        QByteArray key;
        QImage picture;
    };
    std::deque<Look> looks_; // the most recent first
    bool held_ = false;      // a button went down on the bar and is not all up yet
};
