#include "window/application_look.h"

#include "workflow/open_dialog.h"

#include <QApplication>
#include <QFont>

void setUpApplication(QApplication& app) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    installFrenchTranslations(app);
}
