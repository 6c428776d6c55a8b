#include "window/accessible_texts.h"

#include "window/controls.h"

#include <QWidget>

namespace {

constexpr const char* kMapKeys =
    " Au clavier : les flèches déplacent la croix de visée d'un pixel, Maj et les flèches de "
    "10 pixels, Entrée clique à la croix.";

QString describe(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

AccessibleText accessibleText(Ctl id) {
    switch (id) {
    case Ctl::Command2:
        return {"Continuer avec l'exemple",
                "Garde la zone d'exemple, les lacs d'Annecy et du Bourget, et passe au marquage "
                "de la zone."};
    case Ctl::Command1:
        return {"Charger votre carte de France",
                "Remplace la carte de référence par une image JPEG, BMP ou GIF d'environ 727 "
                "pixels de large et 689 de haut."};
    case Ctl::chargezone:
        return {"Charger votre zone",
                "Charge l'image de votre zone, JPEG, BMP ou GIF d'environ 727 pixels de large et "
                "689 de haut."};
    case Ctl::suite1:
        return {"Suite", "Termine le marquage de la carte de référence et passe au choix des "
                         "deux villes."};
    case Ctl::suite2:
        return {"Suite", "Termine le marquage de la zone et passe au choix des deux points."};
    case Ctl::clear:
        return {"Effacer", "Efface les repères de la carte en cours de marquage."};
    case Ctl::newtest:
        return {"Nouvel essai",
                "Recommence avec les mêmes images : les repères et le résultat sont effacés."};
    case Ctl::frame1:
        return {"% de transparence", "Choix de la vue du résultat."};
    case Ctl::Option1:
        return {"Vue 0 : la zone seule", "Montre la zone mise à l'échelle de la carte."};
    case Ctl::Option3:
        return {"Vue 50 : les deux cartes",
                "Montre la zone et la carte de référence tournée, combinées : un point est "
                "sombre où l'une des deux l'est."};
    case Ctl::Option5:
        return {"Vue 100 : la carte de référence tournée",
                "Montre la carte de référence tournée autour de la ville pivot."};
    case Ctl::HScroll1:
        return {"Défilement horizontal", "Déplace les trois vues du résultat vers la gauche ou "
                                         "la droite."};
    case Ctl::VScroll1:
        return {"Défilement vertical", "Déplace les trois vues du résultat vers le haut ou le "
                                       "bas."};
    case Ctl::Picture1:
        return {"Carte de référence", "La carte routière de France, où marquer et choisir les "
                                      "villes."};
    case Ctl::Picture2:
        return {"Zone", "L'image de la zone, où marquer et choisir les points."};
    case Ctl::Picture3:
        return {"Zone mise à l'échelle", "Vue 0 du résultat."};
    case Ctl::Picture4:
        return {"Carte de référence tournée", "La carte de référence tournée autour du pivot."};
    case Ctl::Picture7:
        return {"Les deux cartes combinées", "Vue 50 du résultat."};
    case Ctl::Picture10:
        return {"Carte de référence tournée", "Vue 100 du résultat."};
    case Ctl::Picture9:
        return {"Cartes", "Le cadre où s'affichent les cartes et le résultat."};
    case Ctl::Image1:
        return {"Chouette", "Une chouette, pour le décor."};
    case Ctl::Text1:
    case Ctl::Text2:
    case Ctl::Text3:
    case Ctl::Text4:
        return {"Instructions", nullptr};
    case Ctl::Text5:
        return {"Conseil", nullptr};
    case Ctl::patience:
        return {"Patience", nullptr};
    case Ctl::pb:
        return {"Progression du calcul", "Avance pendant que la carte de référence tourne."};
    case Ctl::notice:
        // Named by its own words, which change: a fixed name would hide them. No description
        // either: screen readers would speak it after every message.
        return {nullptr, nullptr};
    case Ctl::Label6:
    case Ctl::Label1:
    case Ctl::Label3:
    case Ctl::Label5:
    case Ctl::Count:
        break;
    }
    return {nullptr, nullptr};
}

void describeControls(Controls& controls) {
    for (const ControlSpec& row : controlTable()) {
        QWidget* w = controls.widget(row.id);
        const AccessibleText text = accessibleText(row.id);
        if (text.name)
            w->setAccessibleName(describe(text.name));
        if (text.description) {
            QString description = describe(text.description);
            if (row.id == Ctl::Picture1 || row.id == Ctl::Picture2)
                description += describe(kMapKeys);
            w->setAccessibleDescription(description);
        } else if (row.text) {
            // A text box describes itself by what it says.
            w->setAccessibleDescription(QString::fromUtf8(row.text)
                                            .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                                            .simplified());
        }
    }
}
