// Writes a smooth picture of the given size with Qt's writers, for fuzz/measure_worst_files.sh:
// make_picture OUT WIDTH HEIGHT [progressive] [flat]. The format follows OUT's suffix; a flat
// picture is one colour.
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QStringList flags = app.arguments().mid(4);
    QImage image(QString(argv[2]).toInt(), QString(argv[3]).toInt(), QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(20, 30, 120));
    gradient.setColorAt(1, QColor(240, 200, 40));
    if (flags.contains("flat"))
        painter.fillRect(image.rect(), QColor(120, 120, 120));
    else
        painter.fillRect(image.rect(), gradient);
    painter.end();
    QImageWriter writer(QString::fromLocal8Bit(argv[1]));
    if (QString(argv[1]).endsWith(".jpg"))
        writer.setQuality(90); // for PNG it would mean no compression
    writer.setProgressiveScanWrite(flags.contains("progressive"));
    return writer.write(image) ? 0 : 1;
}
