#!/usr/bin/env bash
# Starts the program, or says in one line why it cannot open a window.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Impossible d'ouvrir la fenêtre : aucun affichage graphique (lancez « make run » depuis une session de bureau)." >&2
    exit 1
fi
exec "$1"
