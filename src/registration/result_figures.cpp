#include "registration/result_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reg {

namespace {

constexpr double kZ95 = 1.959963984540054; // the normal law's two-sided 95 % quantile
constexpr int kMostDecimals = 2;
// Beyond this relative uncertainty of the scale, the towns are too close to each other.
constexpr double kLooseScale = 0.10;
// A turn at least this far from 0 may come from zone points picked in the wrong order.
constexpr double kNearHalfTurn = 150.0;

// The same turn between -180 and 180 degrees: positive is clockwise on the screen.
double wrapTurn(double degrees) {
    double turn = std::fmod(degrees, 360.0);
    if (turn > 180.0)
        turn -= 360.0;
    else if (turn <= -180.0)
        turn += 360.0;
    return turn;
}

// A pair's direction in pair-angle degrees (from the screen's downward direction, clockwise on
// the screen), straight from its differences.
double pairAngle(int dx, int dy) {
    return std::atan2(-double(dx), double(dy)) * 180.0 / std::numbers::pi;
}

double normalCdf(double x) {
    return 0.5 * std::erfc(-x / std::numbers::sqrt2);
}

// The half-width q with P(|shift + N(0, sigma)| <= q) = 95 %.
double shiftedHalfWidth(double shift, double sigma) {
    shift = std::abs(shift);
    double low = 0.0, high = shift + 5.0 * sigma;
    for (int i = 0; i < 60; ++i) {
        const double q = (low + high) / 2;
        const double inside = normalCdf((q - shift) / sigma) - normalCdf((-q - shift) / sigma);
        (inside < 0.95 ? low : high) = q;
    }
    return high;
}

// Digits after the comma for a factor known to within `uncertainty` (its margin being shown as
// a percentage): the fewest with which rounding moves it by no more than its uncertainty.
int meaningfulDecimals(double uncertainty) {
    if (!(uncertainty > 0))
        return kMostDecimals;
    return std::clamp(int(std::ceil(-std::log10(2.0 * uncertainty))), 0, kMostDecimals);
}

// An uncertainty with one significant digit, as text and digits after the comma: 3, 0,3, 0,03;
// 14 stays 14.
struct Margin {
    QString text;
    int decimals = 0;
};
Margin margin(double uncertainty) {
    auto leading = [](double u) {
        return std::clamp(int(-std::floor(std::log10(u))), 0, kMostDecimals);
    };
    if (!(uncertainty > 0))
        return {frenchNumber(0.0, kMostDecimals), kMostDecimals};
    int decimals = leading(uncertainty);
    const double rounded = std::round(uncertainty * std::pow(10.0, decimals));
    if (rounded > 0)
        decimals = leading(rounded / std::pow(10.0, decimals)); // 0,96 shows as 1, not 1,0
    return {frenchNumber(uncertainty, decimals), decimals};
}

} // namespace

QString frenchNumber(double value, int decimals) {
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

PickUncertainty pickUncertainty(const PickedPoints& p, double rotation) {
    const int refDx = p.refX2 - p.refX1, refDy = p.refY2 - p.refY1;
    const int zoneDx = p.zoneX2 - p.zoneX1, zoneDy = p.zoneY2 - p.zoneY1;
    const double refDist = std::hypot(refDx, refDy), zoneDist = std::hypot(zoneDx, zoneDy);
    const double sigma = std::sqrt((1.0 / (refDist * refDist) + 1.0 / (zoneDist * zoneDist)) / 6.0);

    const double unnudged = pairAngle(zoneDx, zoneDy) - pairAngle(refDx, refDy);
    const double shift = wrapTurn(rotation - unnudged);
    return {kZ95 * sigma, shiftedHalfWidth(shift, sigma * 180.0 / std::numbers::pi)};
}

QString scaleAndTurn(double zoneScale, double rotation, const PickUncertainty& u) {
    const QString percent =
        QStringLiteral(" (± ") + margin(100.0 * u.scale).text + QStringLiteral(" %)");
    const double factor = zoneScale < 1.0 ? 1.0 / zoneScale : zoneScale;
    const QString shown = frenchNumber(factor, meaningfulDecimals(factor * u.scale));
    QString scale;
    if (shown == frenchNumber(1.0, meaningfulDecimals(factor * u.scale)))
        scale = QStringLiteral("zone à la même échelle") + percent;
    else if (zoneScale < 1.0)
        scale = QStringLiteral("zone réduite à 1/") + shown + percent;
    else
        scale = QStringLiteral("zone agrandie ×") + shown + percent;

    // Degrees and their margin end at the same digit.
    const double turn = wrapTurn(rotation);
    const Margin m = margin(u.turn);
    const int decimals = m.decimals;
    const QString degrees = frenchNumber(std::abs(turn), decimals);
    const QString within = QStringLiteral("± ") + m.text + QStringLiteral("°");
    if (degrees == frenchNumber(0.0, decimals))
        return scale + QStringLiteral(", sans rotation (") + within + QStringLiteral(")");
    if (degrees == frenchNumber(180.0, decimals))
        return scale + QStringLiteral(", retournée d'un demi-tour (") + within +
               QStringLiteral(")");
    // Turned to the left is counter-clockwise, as image editors say.
    return scale + QStringLiteral(", tournée de ") + degrees + QStringLiteral("° (") + within +
           (turn > 0 ? QStringLiteral(") à droite") : QStringLiteral(") à gauche"));
}

QString groundPixel(double metres, double relative) {
    const bool kilometres = metres >= 999.5;
    const double value = kilometres ? metres / 1000.0 : metres;
    const QString unit = kilometres ? QStringLiteral(" km") : QStringLiteral(" m");
    const Margin m = margin(value * relative);
    return QStringLiteral("1 pixel ≈ ") + frenchNumber(value, m.decimals) + unit +
           QStringLiteral(" (± ") + m.text + unit + QStringLiteral(")");
}

QString figuresAdvice(double rotation, const PickUncertainty& u) {
    if (std::abs(wrapTurn(rotation)) >= kNearHalfTurn)
        return QStringLiteral("pivot de la zone cliqué en premier ?");
    if (u.scale > kLooseScale)
        return QStringLiteral("choisissez des villes plus éloignées");
    return {};
}

} // namespace reg
