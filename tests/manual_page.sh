#!/usr/bin/env bash
# The manual page renders without a warning, names every key of the README's keyboard table
# (the names in backticks in its first column) and never runs a button's dots into a
# sentence's full stop.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
page=$src/packaging/norvane-zone.1

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
# One long line per paragraph, no hyphenation and no overstriking, so that a key's name reads
# as one run of characters.
text=$(groff -k -man -Tutf8 -ww -rLL=2000n -rHY=0 -P-cbou "$page" 2>"$warnings")
if [ -s "$warnings" ]; then
    echo "groff warns:"; cat "$warnings"; exit 1
fi

keys=$(awk '/^## Keyboard/ {in_section = 1; next}
            /^## / {in_section = 0}
            in_section && /^\| / && !/^\|---/ {
                split($0, cells, "|"); print cells[2]
            }' "$src/README.md" | grep -o '`[^`]*`' | tr -d '`' | sort -u)
[ -n "$keys" ] || { echo "no key found in the README's keyboard table"; exit 1; }

missing=0
while IFS= read -r key; do
    if ! grep -qiF -- "$key" <<<"$text"; then
        echo "the manual page does not mention $key"; missing=1
    fi
done <<<"$keys"
if grep -n '[^.]\.\.\.\.' <<<"$text"; then
    echo "four dots in a row"; missing=1
fi
[ "$missing" -eq 0 ] && echo "$(wc -l <<<"$keys") keys, all in the manual page"
exit "$missing"
