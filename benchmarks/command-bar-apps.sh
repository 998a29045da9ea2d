#!/usr/bin/env bash
# Runs `halvorn --command-bar-latency` over generated application folders of 1,000 to 10,000
# desktop entries, pinned to one core, and prints one line per count, set of names and program:
# p50, p95, p99 and max in milliseconds. Each named program is run in turn at each count (the
# first is measured, the others are its peers in the same run).
#   benchmarks/command-bar-apps.sh [core] [iterations] halvorn [peer-halvorn...]
# Two sets of names, each at every count: "plain", the names of an application folder (a word,
# often a second, sometimes a version), and "accented", names of the same shapes with accents
# and in other scripts (Greek, Cyrillic, Japanese, Devanagari), each entry with keywords and a
# comment as desktop entries carry them.
set -euo pipefail

core=${1:-0}
iterations=${2:-200}
shift 2 || true
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    programs=(build/src/halvorn)
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

plain_first=(Alpine Atlas Beacon Cedar Comet Delta Ember Fable Falcon Garnet Harbor Iris Juniper Kestrel
    Lumen Maple Meadow Nimbus Onyx Orbit Pebble Quartz Raven Sable Summit Tidal Umber Vertex Willow
    Zephyr Photo Sound Text System Screen Disk Network Mail Calendar Terminal)
plain_second=(Notes Studio Editor Viewer Player Monitor Manager Reader Writer Browser Recorder Tracker
    Mixer Sync Backup Console Designer Scanner Converter Keeper Planner Builder Canvas Client Server
    Lab Pad Desk Flow Works Suite Center Tools Hub Box Kit Deck Board Cast Shot Preferences Utility
    Capture Share Search Find Code Maps Chat Stream)
accented_first=(Álpina Ätlas Béacon Cèdre Comète Délta Émber Fáble Fälke Grenat Hafen Íris Júniper Kestrél
    Lúmen Érable Mädchen Nímbus Ónyx Órbita Caillou Quärtz Rábe Zóbel Sômmet Tídal Ümber Vértex Sául
    Zéphyr Φωτογραφία Звук Текст Система 画面 ディスク Сеть Письмо Calendário टर्मिनल)
accented_second=(Notés Stúdio Éditeur Visionneuse Lecteur Moniteur Gestionnaire Lektör Écrivain Navigateur
    Enregistreur Suivi Mélangeur Synchro Sauvegarde Konsole Désigner Scanneur Convertisseur Gardien
    Planificateur Bâtisseur Toile Cliënt Serveur Labor Bloc Bureau Flüsse Œuvres Σουίτα Центр Инструменты
    Ступица Κουτί キット デッキ Доска Cást ショット Préférences Utilité Capture Partage Recherche खोज Códe Mapas
    Чат Flux)

# Writes entries of the set into its folder until it holds `count`.
fill() {
    local set=$1 count=$2 made name
    local -n first=${set}_first second=${set}_second
    made=$(find "$scratch/$set/applications" -name '*.desktop' | wc -l)
    while [ "$made" -lt "$count" ]; do
        name="${first[made % 40]} ${second[(made / 40) % 50]}"
        if [ $((made % 7)) -eq 3 ]; then
            name="$name $((made % 12 + 1))"
        fi
        if [ "$set" = accented ]; then
            printf '[Desktop Entry]\nType=Application\nName=%s\nComment=Ouvre « %s » et ses fenêtres\nKeywords=%s;%s;réglages;\nExec=true\n' \
                "$name" "$name" "${first[made % 40]}" "${second[(made / 40) % 50]}" \
                >"$scratch/$set/applications/org.example.app$made.desktop"
        else
            printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true\n' "$name" \
                >"$scratch/$set/applications/org.example.app$made.desktop"
        fi
        made=$((made + 1))
    done
}

mkdir -p "$scratch/plain/applications" "$scratch/accented/applications" "$scratch/system" "$scratch/config" \
    "$scratch/cache" "$scratch/run"
chmod 700 "$scratch/run"
for count in 1000 2000 3000 4000 4500 5000 6000 8000 10000; do
    for set in plain accented; do
        fill "$set" "$count"
        for program in "${programs[@]}"; do
            report=$(env -i PATH="$PATH" HOME="$scratch" XDG_DATA_HOME="$scratch/$set" XDG_DATA_DIRS="$scratch/system" \
                XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" \
                LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen taskset -c "$core" "$program" --command-bar-latency "$iterations" || true)
            figures=$(awk '$1 ~ /^p(50|95|99)$|^max$/ { printf "%s %s  ", $1, $2 }' <<<"$report")
            echo "$count apps  $set  $program  $figures"
        done
    done
done
