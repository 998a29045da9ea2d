#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Halvorn need.
# Non-interactive; installs only what is missing.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config git lld
    # the Qt analyser whose fault-finding checks the test run applies to our sources
    clazy
    # Qt 6 and coroutines
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qcoro-qt6-dev libgl-dev
    # the web engine of the web helper (the Perplexity session), never loaded by the dock itself
    qt6-webengine-dev
    # libraries
    libicu-dev libplist-dev libsqlite3-dev libssl-dev libsecret-1-dev libical-dev libecal2.0-dev
    # the address books of the Quick Contacts widget, in a module loaded on first use
    libebook1.2-dev
    # MIME encoded-word headers of the Maildir inbox, in a module loaded on first use
    libgmime-3.0-dev
    libheif-dev
    # large PNGs read a row at a time for their thumbnails
    libpng-dev
    # the software updates' .tar.xz archives
    libarchive-dev
    # WebP artwork of the folder icon library, through Qt's image format plugins
    qt6-image-formats-plugins
    # background removal of custom app icons: OpenCV's GrabCut, in a module loaded on first use
    libopencv-imgproc-dev
    # JSON that keeps 64-bit integers exact and needs no Qt: the Claude hook, Claude Code's
    # settings file rewritten with every other member kept, and the customized folders' list
    nlohmann-json3-dev
    # the desktop dock hand-over on GNOME: GSettings through GIO
    libglib2.0-dev
    # folder icons: the file managers' metadata store, which the GIO tool sets
    gvfs gvfs-daemons
    libxcb1-dev libxcb-ewmh-dev libxcb-keysyms1-dev libxcb-randr0-dev libxcb-shape0-dev libxcb-shm0-dev libxcb-xfixes0-dev libxcb-xinput-dev
    # weather for the current location: Qt Positioning and its GeoClue2 and NMEA sources
    qt6-positioning-dev libqt6positioning6-plugins
    # the sound server: devices, per-app volume on its streams, whether a microphone is there,
    # background sounds, voice memos and the microphone level
    libpulse-dev
    # voice memos' AAC encoding and decoding, and sound files of the user's decoded as they play
    libavcodec-dev libavformat-dev libavutil-dev libswresample-dev
    # a private sound server in tests
    pulseaudio pulseaudio-utils
    # benchmarks (valgrind counts the Claude hook's instructions, which the load does not move)
    libbenchmark-dev valgrind
    # real parts for running and testing: X server, window manager, D-Bus, keyring
    xvfb xauth openbox x11-utils dbus dbus-x11 gnome-keyring libsecret-tools python3-dbusmock time
    evolution-data-server
    fonts-dejavu-core
    # the look: text faces, symbols (icon font and symbolic icons) and colour emoji
    fonts-inter fonts-nanum fonts-jetbrains-mono fonts-material-design-icons-iconfont
    adwaita-icon-theme fonts-noto-color-emoji
    # the desktop docks' settings services in the hand-over tests: GNOME's schema compiler and
    # dconf, Xfce's settings daemon
    libglib2.0-bin dconf-service dconf-gsettings-backend xfconf
    # driving the pointer, windows and monitors in the dock tests
    xdotool wmctrl x11-xserver-utils
    # grabbing the screen of a dock run under Xvfb to look at it (import -window root)
    imagemagick
    # another program that owns and reads the clipboard in the clipboard history's tests and the
    # command bar's window test
    xclip
    # the desktop's accessibility bus, and a screen reader's view of it in the dock tests
    at-spi2-core gir1.2-atspi-2.0 python3-gi
    # the desktop picture of X11 desktops without a settings daemon
    xwallpaper
    # a compositor to start and stop under the dock tests
    xcompmgr
    # a wall clock set back and forward under a running program (benchmarks/clock-steps.sh)
    faketime
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
