#include "registration/result_figures.h"

#include <cmath>

namespace reg {

namespace {
// A factor with four or five significant digits: 24,07, 124,1, 1003.
QString factor(double value) {
    return frenchNumber(value, value < 100.0 ? 2 : value < 1000.0 ? 1 : 0);
}
} // namespace

QString frenchNumber(double value, int decimals) {
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString scaleAndTurn(double zoneScale, double rotation) {
    QString scale;
    if (factor(zoneScale) == factor(1.0))
        scale = QStringLiteral("zone gardée à la même échelle");
    else if (zoneScale < 1.0)
        scale = QStringLiteral("zone réduite à 1/") + factor(1.0 / zoneScale);
    else
        scale = QStringLiteral("zone agrandie ×") + factor(zoneScale);

    // The same turn between -180 and 180 degrees: positive is clockwise on the screen.
    double turn = std::fmod(rotation, 360.0);
    if (turn > 180.0)
        turn -= 360.0;
    else if (turn <= -180.0)
        turn += 360.0;
    const QString degrees = frenchNumber(std::abs(turn), 1);
    if (degrees == frenchNumber(0.0, 1))
        return scale + QStringLiteral(", sans rotation");
    if (degrees == frenchNumber(180.0, 1))
        return scale + QStringLiteral(", retournée d'un demi-tour");
    return scale + QStringLiteral(", tournée de ") + degrees +
           (turn > 0 ? QStringLiteral("° (sens horaire)") : QStringLiteral("° (sens antihoraire)"));
}

QString groundPixel(double metres) {
    QString length;
    if (metres < 10.0)
        length = frenchNumber(metres, 1) + QStringLiteral(" m");
    else if (metres < 999.5)
        length = frenchNumber(metres, 0) + QStringLiteral(" m");
    else if (metres < 9950.0)
        length = frenchNumber(metres / 1000.0, 1) + QStringLiteral(" km");
    else
        length = frenchNumber(metres / 1000.0, 0) + QStringLiteral(" km");
    return QStringLiteral("1 pixel de zone ≈ ") + length;
}

} // namespace reg
