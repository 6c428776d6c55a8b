#pragma once
// Where the pointer is, on the notice line: over the reference map (any step), over a result
// view (the canvas pixel taken back to the map through the run's turn about the pivot, at any
// loupe zoom) and at the keyboard crosshair on the reference map. With the shipped map it is the
// latitude and longitude ("45,90° N  6,13° E"); with the user's own map, whose projection is not
// known, only the map pixel ("pixel 312, 455"), and nothing off the map. When the pointer leaves
// the boxes the line shows its messages again.

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <optional>

class Controls;
class ResultViewing;

class PointerReadout : public QObject {
public:
    PointerReadout(Controls& controls, const ResultViewing& result, QObject* parent);

    // The keyboard crosshair on the reference map points at `pixel`, or is gone.
    void crosshairAt(std::optional<QPoint> pixel);
    // A press on the reference map: what the program answers shows until the pointer moves.
    void clear();

    // What the line says for a point of the reference map, in its pixels (fractions allowed):
    // empty for the user's own map off its pixels.
    QString readingAt(QPointF mapPixel) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(std::optional<QPointF> mapPixel);

    Controls& controls_;
    const ResultViewing& result_;
};
