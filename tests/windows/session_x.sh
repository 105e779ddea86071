# Sourced, after scripts/bureau-virtuel.sh and a function echec, by the
# scripts that drive the real program on a virtual X screen of their own.
# ouvrir_session_x: a temporary folder in $temp holding a private home and
# XDG folders (the program writes there and nowhere else), Xvfb on a free
# display with openbox managing it; all of it, and the program whose pid is
# in $prog, ended and removed when the script exits.
# shellcheck shell=sh disable=SC2034
ouvrir_session_x() {
    temp=$(mktemp -d)
    xvfb="" wm=""
    trap finir_session_x EXIT
    trap 'exit 1' INT TERM HUP

    export HOME="$temp/maison" XDG_DATA_HOME="$temp/maison/.local/share" XDG_CONFIG_HOME="$temp/maison/.config" \
        XDG_CACHE_HOME="$temp/maison/.cache" XDG_STATE_HOME="$temp/maison/.local/state" XDG_RUNTIME_DIR="$temp/execution"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR WAYLAND_DISPLAY \
        DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY

    demarrer_xvfb "$temp" || echec "Xvfb n'a pas démarré"
    demarrer_openbox "$temp/openbox.log" || echec "openbox n'a pas démarré"
}

finir_session_x() {
    for pid in ${prog:-} $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
    wait
    rm -rf "$temp"
}
