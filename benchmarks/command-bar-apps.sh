#!/usr/bin/env bash
# Runs `halvorn --command-bar-latency` over generated application folders of 1,000 to 10,000
# desktop entries, pinned to one core, and prints one line per count, set of names and program:
# p50, p95, p99 and max in milliseconds. Each named program is run in turn at each count (the
# first is measured, the others are its peers in the same run).
#   [COUNTS="1000 4000 10000"] [SETS="plain latin"] benchmarks/command-bar-apps.sh [core] [iterations] halvorn [peer-halvorn...]
# The sets of names, each at every count, every name of one or two words, sometimes a version:
# "plain", the names of an application folder; "latin", accented Latin names; "greek",
# "cyrillic" and "cjk" (Japanese and Chinese), names in those scripts; and "accented", all of
# these mixed with Devanagari, each entry with keywords and a comment as desktop entries carry
# them. Without SETS the plain and accented sets run; without COUNTS, nine counts from 1,000 to
# 10,000.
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
latin_first=(Álpina Ätlas Béacon Cèdre Comète Délta Émber Fáble Fälke Grenat Hâfen Íris Júniper Kestrél
    Lúmen Érable Nímbus Ónyx Órbita Zéphyr)
latin_second=(Notés Stúdio Éditeur Visionneuse Lecteur Moniteur Gestionnaire Lektör Écrivain Navigateur
    Enregistreur Suivi Mélangeur Synchro Sauvegarde Konsole Désigner Scanneur Convertisseur Gardien
    Planificateur Bâtisseur Toile Cliënt Œuvres)
greek_first=(Φωτογραφία Ήχος Κείμενο Σύστημα Οθόνη Δίσκος Δίκτυο Αλληλογραφία Ημερολόγιο Τερματικό Άλφα
    Άτλας Φάρος Κέδρος Κομήτης Δέλτα Θράκα Μύθος Γεράκι Λιμάνι)
greek_second=(Σημειώσεις Στούντιο Επεξεργαστής Προβολέας Αναπαραγωγή Παρακολούθηση Διαχείριση Αναγνώστης
    Συγγραφέας Περιηγητής Εγγραφή Μίκτης Συγχρονισμός Αντίγραφο Κονσόλα Σαρωτής Μετατροπέας Σχεδιαστής
    Καμβάς Πελάτης Διακομιστής Εργαλεία Κέντρο Αναζήτηση Χάρτες)
cyrillic_first=(Фото Звук Текст Система Экран Диск Сеть Почта Календарь Терминал Альпина Атлас Маяк Кедр
    Комета Дельта Уголёк Басня Сокол Гавань)
cyrillic_second=(Заметки Студия Редактор Просмотрщик Проигрыватель Монитор Менеджер Читалка Писатель Браузер
    Рекордер Трекер Микшер Синхронизация Резерв Консоль Дизайнер Сканер Конвертер Хранитель Планировщик
    Сборщик Холст Клиент Сервер)
cjk_first=(写真 音声 文書 システム 画面 ディスク ネットワーク メール カレンダー 端末 高山 地図帳 灯台 杉 彗星
    三角州 燃えさし 寓話 隼 港)
cjk_second=(メモ スタジオ 編集器 ビューア プレーヤー モニター 管理 リーダー ライター ブラウザ 録音機 追跡 ミキサー
    同期 バックアップ コンソール 設計 スキャナ 変換 番人 計画 ビルダー 画布 クライアント サーバー)

# Writes entries of the set into its folder until it holds `count`.
fill() {
    local set=$1 count=$2 made name word second_word
    local -n first=${set}_first second=${set}_second
    made=$(find "$scratch/$set/applications" -name '*.desktop' | wc -l)
    while [ "$made" -lt "$count" ]; do
        word=${first[made % ${#first[@]}]}
        second_word=${second[(made / ${#first[@]}) % ${#second[@]}]}
        name="$word $second_word"
        if [ $((made % 7)) -eq 3 ]; then
            name="$name $((made % 12 + 1))"
        fi
        if [ "$set" = accented ]; then
            printf '[Desktop Entry]\nType=Application\nName=%s\nComment=Ouvre « %s » et ses fenêtres\nKeywords=%s;%s;réglages;\nExec=true\n' \
                "$name" "$name" "$word" "$second_word" \
                >"$scratch/$set/applications/org.example.app$made.desktop"
        else
            printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true\n' "$name" \
                >"$scratch/$set/applications/org.example.app$made.desktop"
        fi
        made=$((made + 1))
    done
}

sets=(${SETS:-plain accented})
for set in "${sets[@]}"; do
    mkdir -p "$scratch/$set/applications"
done
mkdir -p "$scratch/system" "$scratch/config" "$scratch/cache" "$scratch/run"
chmod 700 "$scratch/run"
for count in ${COUNTS:-1000 2000 3000 4000 4500 5000 6000 8000 10000}; do
    for set in "${sets[@]}"; do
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
