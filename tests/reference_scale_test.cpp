// The figures for the shipped pictures, checked against their generator.

#include "registration/result_figures.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numbers>

namespace {

QString readText(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// A number the generator assigns, alone ("NAME = 1.0") or in a tuple ("A, B = 1.0, 2.0").
double generatorValue(const QString& script, const char* name) {
    const QRegularExpression assignment(QStringLiteral("^([A-Z0-9_, ]+) = ([-0-9., ]+)$"),
                                        QRegularExpression::MultilineOption);
    for (auto it = assignment.globalMatch(script); it.hasNext();) {
        const auto match = it.next();
        const QStringList names = match.captured(1).split(QLatin1Char(','));
        const QStringList values = match.captured(2).split(QLatin1Char(','));
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
            if (names[i].trimmed() == QLatin1String(name))
                return values[i].trimmed().toDouble();
    }
    ADD_FAILURE() << name << " not found";
    return 0.0;
}

struct Town {
    double refX, refY, zoneX, zoneY;
};

std::map<QString, Town> towns() {
    std::map<QString, Town> out;
    const QStringList lines =
        readText(QStringLiteral(NORVANE_ASSETS_DIR "/towns.tsv")).split(QLatin1Char('\n'));
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() == 5)
            out[cells[0]] = {cells[1].toDouble(), cells[2].toDouble(), cells[3].toDouble(),
                             cells[4].toDouble()};
    }
    return out;
}

} // namespace

TEST(ReferenceScale, MetresPerPixelFollowTheGenerator) {
    const QString script = readText(QStringLiteral(NORVANE_TOOLS_DIR "/assets/make_assets.py"));
    const double kilometres = generatorValue(script, "REF_X1") - generatorValue(script, "REF_X0");
    EXPECT_DOUBLE_EQ(reg::kReferenceMetresPerPixel,
                     kilometres * 1000.0 / generatorValue(script, "MAP_W"));
}

// Annecy as pivot and Chambéry second, at their exact places on both shipped pictures: the
// generator drew the zone at 14 pixels per kilometre, turned 28 degrees counter-clockwise. The
// towns stand 24 map pixels apart, so picking their pixels leaves about 3 % on the scale and
// 2 degrees on the turn.
TEST(ReferenceScale, ExampleZoneFigures) {
    const auto t = towns();
    ASSERT_TRUE(t.count(QStringLiteral("Annecy")) && t.count(QStringLiteral("Chambéry")));
    const Town& a = t.at(QStringLiteral("Annecy"));
    const Town& c = t.at(QStringLiteral("Chambéry"));
    const double zoneScale = std::hypot(c.refX - a.refX, c.refY - a.refY) /
                             std::hypot(c.zoneX - a.zoneX, c.zoneY - a.zoneY);
    // Clockwise on the screen (y down) from the map pair's direction to the zone pair's.
    const double rotation = (std::atan2(c.zoneY - a.zoneY, c.zoneX - a.zoneX) -
                             std::atan2(c.refY - a.refY, c.refX - a.refX)) *
                            180.0 / std::numbers::pi;
    // The towns picked on their own pixels give the margins.
    auto pixel = [](double v) { return num::i16(std::lround(v)); };
    reg::PickedPoints picks{pixel(a.refX),  pixel(a.refY),  pixel(c.refX),  pixel(c.refY),
                            pixel(a.zoneX), pixel(a.zoneY), pixel(c.zoneX), pixel(c.zoneY)};
    const reg::PickedPoints picked = picks;
    reg::Geometry g;
    reg::scaleStep(picks, g);
    reg::rotationStep(picks, g);
    const reg::PickUncertainty u = reg::pickUncertainty(picked, g.rotation);
    EXPECT_EQ(reg::scaleAndTurn(zoneScale, rotation, u).toStdString(),
              "zone réduite à 1/24 (± 3 %), tournée de 28° (± 2°) à gauche");
    EXPECT_EQ(reg::groundPixel(reg::kReferenceMetresPerPixel * zoneScale,
                               u.scale + reg::kReferenceScaleSpread)
                  .toStdString(),
              "1 pixel ≈ 71 m (± 3 m)");
}
