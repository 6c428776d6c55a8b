#pragma once
// What the generator of the shipped pictures (tools/assets/make_assets.py) and its data say:
// its constants, the towns it placed on both pictures and the places of its tables.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <vector>

inline QString readText(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

inline QString generatorScript() {
    return readText(QStringLiteral(NORVANE_TOOLS_DIR "/assets/make_assets.py"));
}

// A number the generator assigns, alone ("NAME = 1.0") or in a tuple ("A, B = 1.0, 2.0").
inline double generatorValue(const QString& script, const char* name) {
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

// A town on both shipped pictures, in pixel-centre coordinates of each.
struct Town {
    double refX, refY, zoneX, zoneY;
};

inline std::map<QString, Town> towns() {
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

// A place of one of the generator's tables (tools/data/*.tsv), in degrees on WGS 84.
struct Place {
    QString name;
    double lon, lat;
    QString kind;
};

inline std::vector<Place> places(const char* table) {
    std::vector<Place> out;
    QStringList header;
    const QString text =
        readText(QStringLiteral(NORVANE_TOOLS_DIR "/data/") + QLatin1String(table));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (header.isEmpty()) {
            header = cells;
            continue;
        }
        const auto cell = [&](const char* column) {
            const qsizetype i = header.indexOf(QLatin1String(column));
            return i >= 0 && i < cells.size() ? cells[i] : QString();
        };
        out.push_back({cell("name"), cell("lon").toDouble(), cell("lat").toDouble(), cell("kind")});
    }
    return out;
}
