// The zone exported with Ctrl+E and the view saved with Ctrl+S, read back by GDAL's own tools
// as a GIS reads them: the coordinate system, and where the towns of the example zone land.

#include "generator_data.h"
#include "modal_answers.h"
#include "small_disk.h"
#include "window_driver.h"

#include "registration/rotation_raster.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

namespace {

const char* const kZoneTowns[] = {"Annecy", "Chambéry", "Aix-les-Bains"};

QString notice(WindowDriver& d) {
    return static_cast<QLabel*>(d.controls().widget(Ctl::notice))->text();
}

QPoint nearest(double x, double y) {
    return {int(std::lround(x)), int(std::lround(y))};
}

// The example, Annecy then Chambéry, each picked on its own pixel of both pictures.
void pickTheTowns(WindowDriver& d) {
    const auto t = towns();
    const Town& a = t.at(QStringLiteral("Annecy"));
    const Town& c = t.at(QStringLiteral("Chambéry"));
    d.reachResult(nearest(a.refX, a.refY), nearest(c.refX, c.refY), nearest(a.zoneX, a.zoneY),
                  nearest(c.zoneX, c.zoneY));
}

// What GDAL makes of a picture: gdalinfo's report, and the longitude and latitude (WGS 84) of
// pixel positions, in GDAL's frame (pixel edges on whole numbers).
QString gdalinfo(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("gdalinfo"), {path});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct LonLatRead {
    double lon = 0, lat = 0;
};

std::vector<LonLatRead> gdalPlaces(const QString& path, const std::vector<QPointF>& pixels) {
    QProcess p;
    p.start(QStringLiteral("gdaltransform"),
            {QStringLiteral("-t_srs"), QStringLiteral("+proj=longlat +datum=WGS84"), path});
    QByteArray input;
    for (const QPointF& px : pixels)
        input +=
            QByteArray::number(px.x(), 'f', 3) + ' ' + QByteArray::number(px.y(), 'f', 3) + '\n';
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    std::vector<LonLatRead> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> v = line.simplified().split(' ');
        if (v.size() >= 2)
            out.push_back({v[0].toDouble(), v[1].toDouble()});
    }
    EXPECT_EQ(out.size(), pixels.size()) << p.readAllStandardError().toStdString();
    return out;
}

// Kilometres between two nearby places.
double kilometres(LonLatRead a, const Place& b) {
    const double north = (a.lat - b.lat) * 111.2;
    const double east = (a.lon - b.lon) * 111.2 * std::cos(b.lat * M_PI / 180.0);
    return std::hypot(north, east);
}

Place truePlace(const char* name) {
    for (const Place& p : places("zone_places.tsv"))
        if (p.name == QString::fromUtf8(name))
            return p;
    ADD_FAILURE() << name;
    return {};
}

// GDAL puts each town, at `pixel` of the picture `path`, within 2 km of where it lies (a map
// pixel is 1.7 km); prints what it found.
void expectTownsInPlace(const QString& path, const std::vector<QPointF>& pixels) {
    const std::vector<LonLatRead> read = gdalPlaces(path, pixels);
    for (std::size_t i = 0; i < read.size() && i < std::size(kZoneTowns); ++i) {
        const Place truth = truePlace(kZoneTowns[i]);
        const double km = kilometres(read[i], truth);
        std::printf("%s: GDAL %.4f° N %.4f° E, true %.4f° N %.4f° E, %.2f km apart\n",
                    kZoneTowns[i], read[i].lat, read[i].lon, truth.lat, truth.lon, km);
        EXPECT_LT(km, 2.0) << kZoneTowns[i];
    }
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// What a program prints on its standard output.
QString output(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// GDAL finds the picture's place and system: its geotransform is the one the world file beside
// it gives (GDAL counts from the top-left pixel's corner, the world file from its centre), in
// Lambert-93.
void expectPlacedByGdal(const QString& picture, const QString& worldFile) {
    const QJsonObject info =
        QJsonDocument::fromJson(
            output(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), picture}).toUtf8())
            .object();
    const QJsonArray found = info.value(QStringLiteral("geoTransform")).toArray();
    ASSERT_EQ(found.size(), 6) << "GDAL finds no place for " << picture.toStdString();
    QFile world(worldFile);
    ASSERT_TRUE(world.open(QIODevice::ReadOnly)) << worldFile.toStdString();
    const QList<QByteArray> v = world.readAll().trimmed().split('\n');
    ASSERT_EQ(v.size(), 6);
    const double a = v[0].toDouble(), d = v[1].toDouble(), b = v[2].toDouble(), e = v[3].toDouble(),
                 c = v[4].toDouble(), f = v[5].toDouble();
    const double expected[] = {c - (a + b) / 2, a, b, f - (d + e) / 2, d, e};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(found[i].toDouble(), expected[i], 1e-6) << i;
    EXPECT_TRUE(info.value(QStringLiteral("coordinateSystem"))
                    .toObject()
                    .value(QStringLiteral("wkt"))
                    .toString()
                    .contains(QStringLiteral("ID[\"EPSG\",2154]")));
}

} // namespace

// Ctrl+E through its dialog: the five files, read by GDAL in Lambert-93 with the towns of the
// zone at their places, and the point pairs for QGIS.
TEST(GeoreferencedExport, ZoneReadByGdalInLambert93) {
    WindowDriver d;
    pickTheTowns(d);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("annecy.png"));
    // Answered once it is up: the key press reaches the window after pending timers.
    QString title;
    QTimer poll;
    poll.callOnTimeout([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        title = dialog->windowTitle();
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });
    poll.start(10);
    d.window->activateWindow();
    QTest::keyClick(d.window->windowHandle(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 5000));
    EXPECT_EQ(title, QStringLiteral("Exporter la zone géoréférencée"));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"annecy.pgw", "annecy.png", "annecy.png.aux.xml",
                                                "annecy.points", "annecy.prj"}));
    EXPECT_EQ(notice(d), QStringLiteral("Zone exportée en Lambert-93 : annecy.png et ses fichiers "
                                        ".pgw, .png.aux.xml, .prj et .points."));
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32),
              d.surface(Ctl::Picture2).picture().convertToFormat(QImage::Format_RGB32));

    const QString info = gdalinfo(path);
    EXPECT_TRUE(info.contains(QStringLiteral("ID[\"EPSG\",2154]"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Lambert-93"))) << info.toStdString();
    // The .prj alone is Lambert-93 itself for GDAL's SRS tools: a lesser match would come with
    // its confidence, for example "Confidence in this match: 25 %".
    EXPECT_EQ(output(QStringLiteral("gdalsrsinfo"), {QStringLiteral("-o"), QStringLiteral("epsg"),
                                                     dir.filePath(QStringLiteral("annecy.prj"))})
                  .trimmed()
                  .toStdString(),
              "EPSG:2154");

    std::vector<QPointF> pixels;
    for (const char* name : kZoneTowns) {
        const Town t = towns().at(QString::fromUtf8(name));
        const QPoint own = nearest(t.zoneX, t.zoneY);
        pixels.push_back(QPointF(own) + QPointF(0.5, 0.5)); // the pixel's centre
    }
    expectTownsInPlace(path, pixels);

    QFile points(dir.filePath(QStringLiteral("annecy.points")));
    ASSERT_TRUE(points.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = points.readAll().trimmed().split('\n');
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1], "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual");
    const reg::PickedPoints& p = d.state().picks;
    EXPECT_TRUE(rows[2].contains("," + QByteArray::number(p.zoneX1 + 0.5, 'f', 10) + ",-" +
                                 QByteArray::number(p.zoneY1 + 0.5, 'f', 10) + ",1,0,0,0"))
        << rows[2].toStdString();
}

// Ctrl+S with the shipped map: each view's canvas is placed too. The zone's towns on the zone
// canvas, and the map's towns where the rotation raster drew them on the turned map's canvas.
TEST(GeoreferencedExport, SavedViewsReadByGdal) {
    WindowDriver d;
    pickTheTowns(d);
    const reg::PickedPoints& p = d.state().picks;
    const double scale = d.window->registrationState().geometry.zoneScale;
    const double rotation = d.window->registrationState().geometry.rotation;
    QTemporaryDir dir;

    const QString zoneView = dir.filePath(QStringLiteral("zone.png"));
    ASSERT_TRUE(d.window->resultViewing().saveCanvas(zoneView));
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{"zone.pgw", "zone.png", "zone.png.aux.xml", "zone.prj"}));
    EXPECT_TRUE(notice(d).endsWith(
        QStringLiteral(", placée en Lambert-93 par ses fichiers .pgw, .png.aux.xml et .prj.")));
    EXPECT_TRUE(gdalinfo(zoneView).contains(QStringLiteral("ID[\"EPSG\",2154]")));
    std::vector<QPointF> onZoneCanvas;
    for (const char* name : kZoneTowns) {
        const Town t = towns().at(QString::fromUtf8(name));
        const QPoint own = nearest(t.zoneX, t.zoneY);
        // Zone pixel k lies at 727 + scale * (k - pivot) on the canvas; GDAL counts from the edge.
        onZoneCanvas.push_back(QPointF(727 + scale * (own.x() - p.zoneX1) + 0.5,
                                       689 + scale * (own.y() - p.zoneY1) + 0.5));
    }
    expectTownsInPlace(zoneView, onZoneCanvas);

    QTest::mouseClick(d.controls().widget(Ctl::Option5), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(d.controls().isShown(Ctl::Picture10));
    const QString mapView = dir.filePath(QStringLiteral("carte.png"));
    ASSERT_TRUE(d.window->resultViewing().saveCanvas(mapView));
    std::vector<QPointF> onMapCanvas;
    for (const char* name : kZoneTowns) {
        const Town t = towns().at(QString::fromUtf8(name));
        const QPoint own = nearest(t.refX, t.refY);
        // The pivot is placed on the canvas point (727, 689); the other pixels where the raster
        // computes.
        reg::DotPosition dot{727, 689};
        reg::PixelState state;
        if (own != QPoint(p.refX1, p.refY1))
            dot = reg::placePixel(num::i16(own.x()), num::i16(own.y()), p.refX1, p.refY1, rotation,
                                  state);
        // The 2 x 2 dot ends at the addressed pixel: its middle is that pixel's top-left edge.
        onMapCanvas.push_back(QPointF(Surface::pixelIndex(dot.x), Surface::pixelIndex(dot.y)));
    }
    expectTownsInPlace(mapView, onMapCanvas);

    for (const QString& name : filesIn(dir.path())) {
        if (!name.endsWith(QLatin1String(".pgw")))
            continue;
        QFile world(dir.filePath(name));
        ASSERT_TRUE(world.open(QIODevice::ReadOnly));
        const QByteArray text = world.readAll();
        EXPECT_FALSE(text.contains(',')) << name.toStdString(); // the window speaks French
        EXPECT_EQ(text.count('\n'), 6);
    }
}

// Where nothing can be written, or the disk fills up part-way: no file at all, and the line
// says why.
TEST(GeoreferencedExport, AFailedExportLeavesNoFile) {
    WindowDriver d;
    pickTheTowns(d);
    QTemporaryDir dir;
    for (const QString& path :
         {QStringLiteral("/proc/zone.png"), dir.filePath(QStringLiteral("absent/zone.png"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(d.window->resultViewing().exportZone(path));
        EXPECT_TRUE(notice(d).startsWith(QStringLiteral("La zone n'a pas pu être exportée : ")));
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    EXPECT_TRUE(QDir(QStringLiteral("/proc")).entryList({"zone.*"}).isEmpty());

    // Room for the picture but not for the files after it.
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(d.surface(Ctl::Picture2).picture().save(&buffer, "PNG"));
    SmallDisk disk(SmallDisk::pagesFor(png.size()) + 1);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_FALSE(d.window->resultViewing().exportZone(disk.filePath(QStringLiteral("zone.png"))));
    EXPECT_EQ(notice(d).toStdString(), "La zone n'a pas pu être exportée : le disque est plein. "
                                       "Choisissez un autre dossier.");
    EXPECT_TRUE(disk.names().isEmpty()) << disk.names().join(u' ').toStdString();
}

// An own reference map of the same size, the shipped map with one pixel changed: its projection
// is not known, so Ctrl+E says so without a dialog and writes nothing, and Ctrl+S writes the
// picture alone.
TEST(GeoreferencedExport, OwnReferenceMapHasNoKnownPlace) {
    QTemporaryDir dir;
    const QString mapPath = nearlyTheShippedMap(dir.path(), {10, 10});

    WindowDriver d;
    WindowDriver::answerNextDialog(mapPath);
    d.click(Ctl::Command1);
    pickTheTowns(d);
    const QStringList before = filesIn(dir.path());

    bool dialog = false;
    QTimer watch;
    watch.callOnTimeout([&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialog = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    watch.start(10);
    d.window->activateWindow();
    QTest::keyClick(d.window->windowHandle(), Qt::Key_E, Qt::ControlModifier);
    QTest::qWait(200);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(notice(d), QStringLiteral("Exportation impossible : la projection de votre carte de "
                                        "référence n'est pas connue (seule celle de la carte "
                                        "fournie l'est)."));
    EXPECT_FALSE(d.window->resultViewing().exportZone(dir.filePath(QStringLiteral("zone.png"))));
    EXPECT_EQ(filesIn(dir.path()), before);

    // A view saved earlier under this name with the shipped map left its placement: saved again
    // without one, the new picture must not take the old one's place in a GIS.
    for (const char* side : {"vue.pgw", "vue.png.aux.xml", "vue.prj", "vue.points"}) {
        QFile stale(dir.filePath(QString::fromUtf8(side)));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("1\n");
    }
    ASSERT_TRUE(d.window->resultViewing().saveCanvas(dir.filePath(QStringLiteral("vue.png"))));
    EXPECT_EQ(filesIn(dir.path()), before + QStringList{"vue.png"});
    EXPECT_TRUE(notice(d).endsWith(QStringLiteral("pixels).")));
}

// Whatever name is typed in the dialog of Ctrl+E or Ctrl+S, the picture is written where GIS
// programs look for its place: a name that does not end with .png (in any case) gets it, since
// they look for the world file of NAME.EXT under NAME.EXT's first and last letters then "w", and
// the line names the file written. Read back by GDAL.
TEST(GeoreferencedExport, AnyTypedNameIsPlacedWhereGdalLooks) {
    WindowDriver d;
    pickTheTowns(d);
    const struct {
        const char* typed;
        const char* written;
    } names[] = {
        {"lacs.2024", "lacs.2024.png"},       {"zone.jpg", "zone.jpg.png"},
        {"Lacs d'Été.PNG", "Lacs d'Été.PNG"}, {"vue du lac", "vue du lac.png"},
        {"carte.tar.png", "carte.tar.png"},   {"lacs.", "lacs..png"},
        {".cachée", ".cachée.png"},
    };
    for (const bool exporting : {true, false}) {
        for (const auto& n : names) {
            SCOPED_TRACE(std::string(exporting ? "Ctrl+E " : "Ctrl+S ") + n.typed);
            QTemporaryDir dir;
            ModalAnswers answers({typeNameAndSave(dir.filePath(QString::fromUtf8(n.typed)))});
            d.window->activateWindow();
            QTest::keyClick(d.window->windowHandle(), exporting ? Qt::Key_E : Qt::Key_S,
                            Qt::ControlModifier);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return answers.done() && QApplication::activeModalWidget() == nullptr; },
                5000));

            const QString written = QString::fromUtf8(n.written);
            const QString stem = written.chopped(4);
            QStringList expected{stem + QStringLiteral(".pgw"), written,
                                 written + QStringLiteral(".aux.xml"),
                                 stem + QStringLiteral(".prj")};
            if (exporting)
                expected += stem + QStringLiteral(".points");
            QStringList found = filesIn(dir.path());
            expected.sort();
            found.sort();
            EXPECT_EQ(found.join(u'|').toStdString(), expected.join(u'|').toStdString());
            EXPECT_TRUE(notice(d).startsWith(
                exporting
                    ? QStringLiteral("Zone exportée en Lambert-93 : ") + written +
                          QStringLiteral(" et ses fichiers")
                    : QStringLiteral("Image enregistrée : ") + written + QStringLiteral(" (")))
                << notice(d).toStdString();
            expectPlacedByGdal(dir.filePath(written), dir.filePath(stem + QStringLiteral(".pgw")));
        }
    }
}

// A name with no room for the files written beside it: the line says the name is too long,
// before anything is written.
TEST(GeoreferencedExport, ANameTooLongIsRefusedForWhatItIs) {
    WindowDriver d;
    pickTheTowns(d);
    QTemporaryDir dir;
    for (const QString& name : {QString(246, u'a') + QStringLiteral(".png"),
                                QStringLiteral("é").repeated(123) + QStringLiteral(".png")}) {
        SCOPED_TRACE(QFile::encodeName(name).size());
        EXPECT_FALSE(d.window->resultViewing().exportZone(dir.filePath(name)));
        EXPECT_EQ(notice(d).toStdString(), "La zone n'a pas pu être exportée : ce nom est trop "
                                           "long. Choisissez un nom plus court.");
        EXPECT_FALSE(d.window->resultViewing().saveCanvas(dir.filePath(name)));
        EXPECT_EQ(notice(d).toStdString(), "L'image n'a pas pu être enregistrée : ce nom est trop "
                                           "long. Choisissez un nom plus court.");
        EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << filesIn(dir.path()).join(u' ').toStdString();
    }
}

// Ctrl+E to "lacs", then Ctrl+S to "lacs" answered Oui: the saved view's files replace the
// zone's, and the zone's point pairs, which would not fit the view's picture, go with them.
TEST(GeoreferencedExport, ASaveOverAnExportKeepsNoFileOfTheOldPicture) {
    WindowDriver d;
    pickTheTowns(d);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lacs.png"));
    ASSERT_TRUE(d.window->resultViewing().exportZone(path));
    ASSERT_EQ(filesIn(dir.path()).size(), 5);

    ModalAnswers answers({typeNameAndSave(dir.filePath(QStringLiteral("lacs"))),
                          ModalAnswers::on<QMessageBox>(
                              [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); })});
    d.window->activateWindow();
    QTest::keyClick(d.window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answers.done() && QApplication::activeModalWidget() == nullptr; }, 5000));
    EXPECT_EQ(QImage(path).size(), QSize(1454, 1378));
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{"lacs.pgw", "lacs.png", "lacs.png.aux.xml", "lacs.prj"}));
    expectPlacedByGdal(path, dir.filePath(QStringLiteral("lacs.pgw")));
}

// A refusal names the file at fault, which may be one of the files beside the picture: a folder
// of that name, a protected file. Nothing is written.
TEST(GeoreferencedExport, RefusalsNameTheFileAtFault) {
    WindowDriver d;
    pickTheTowns(d);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lacs.png"));
    ResultViewing& viewing = d.window->resultViewing();
    auto* line = static_cast<QLabel*>(d.controls().widget(Ctl::notice));
    auto fits = [&](const QString& text) {
        return line->fontMetrics().horizontalAdvance(text) <= line->contentsRect().width();
    };

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lacs.pgw")));
    EXPECT_FALSE(viewing.exportZone(path));
    EXPECT_EQ(notice(d).toStdString(), "La zone n'a pas pu être exportée : « lacs.pgw » est un "
                                       "dossier. Choisissez un autre nom.");
    EXPECT_TRUE(fits(notice(d)));
    EXPECT_EQ(filesIn(dir.path()), QStringList{});
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("lacs.pgw")));

    const QString prj = dir.filePath(QStringLiteral("lacs.prj"));
    {
        QFile file(prj);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const PinnedFile readOnly(prj, true);
    if (!readOnly.pinned())
        GTEST_SKIP() << "no read-only mount here: root writes any file";
    EXPECT_FALSE(viewing.exportZone(path));
    EXPECT_EQ(notice(d).toStdString(), "La zone n'a pas pu être exportée : le fichier "
                                       "« lacs.prj » est protégé en écriture. Choisissez un autre "
                                       "dossier.");
    EXPECT_TRUE(fits(notice(d)));
    EXPECT_FALSE(viewing.saveCanvas(path));
    EXPECT_EQ(notice(d).toStdString(), "L'image n'a pas pu être enregistrée : le fichier "
                                       "« lacs.prj » est protégé en écriture. Choisissez un autre "
                                       "dossier.");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"lacs.prj"});
}
