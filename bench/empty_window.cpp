// The reference for the start-up measurement: an empty Qt Widgets window of the program's size,
// filled with one colour so that a watcher can see it painted.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Reference vide"));
    window.setFixedSize(1050, 747);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 128));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.show();
    return app.exec();
}
