#pragma once
// A push button whose face is filled with its own colour, with a bold caption that wraps over
// several lines when it is longer than the button is wide.

#include <QPushButton>

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    ColourButton(const QString& text, const QColor& face, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor face_;
};
