#pragma once
// A frame that groups option buttons: its own background colour, an etched border and its
// caption set into the top edge a few pixels in from the left, as the platform draws a frame.

#include <QGroupBox>

class FrameBox : public QGroupBox {
    Q_OBJECT
public:
    FrameBox(const QString& title, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
