#include "workflow/picture_size_notice.h"

#include "registration/canvas_geometry.h"

using reg::kMapHeight;
using reg::kMapWidth;

QString pictureSizeNotice(QSize size) {
    const int w = size.width();
    const int h = size.height();
    if (w == kMapWidth && h == kMapHeight)
        return {};
    const QString measured = QStringLiteral("Image de %1 × %2 pixels").arg(w).arg(h);
    if (w >= kMapWidth && h >= kMapHeight)
        return measured + QStringLiteral(" : seuls ses 727 × 689 pixels en haut à gauche servent ; "
                                         "réduisez-la à environ 727 × 689 pour la voir "
                                         "entière.");
    if (w <= kMapWidth && h <= kMapHeight)
        return measured + QStringLiteral(", plus petite que 727 × 689 : elle est placée en haut à "
                                         "gauche et le reste de la carte reste vide.");
    return measured + QStringLiteral(" au lieu de 727 × 689 : seule sa partie en haut à gauche "
                                     "sert et le reste de la carte reste vide.");
}
