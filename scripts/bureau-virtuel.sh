# Sourced by the scripts that drive the real program on a virtual X screen.
# Needs Xvfb, xdotool and openbox. It sets $id, $xvfb and $wm for the scripts
# that source it.
# shellcheck disable=SC2034

# attendre SECONDS COMMAND...: polls COMMAND every tenth of a second until
# it succeeds, for at most SECONDS.
attendre() {
    n=$(($1 * 10))
    shift
    while [ "$n" -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        n=$((n - 1))
    done
    return 1
}

# fenetre REGEX: the first visible window whose title matches, in $id.
fenetre() {
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ]
}

# cachee REGEX: no visible window's title matches.
cachee() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# Only a running EWMH window manager answers this.
gestionnaire_pret() { xdotool get_num_desktops >/dev/null 2>&1; }

# demarrer_xvfb DOSSIER: starts a virtual screen on a free display (its pid
# in $xvfb, its log and display number in DOSSIER) and exports DISPLAY.
demarrer_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/ecran" >"$1/xvfb.log" 2>&1 &
    xvfb=$!
    attendre 20 test -s "$1/ecran" || return 1
    DISPLAY=":$(cat "$1/ecran")"
    export DISPLAY
}

# demarrer_openbox LOG: starts openbox (its pid in $wm) and waits until it
# manages the screen: a window mapped before then may never be shown.
demarrer_openbox() {
    openbox >"$1" 2>&1 &
    wm=$!
    attendre 20 gestionnaire_pret
}

# fini PID: the process has ended. An ended child stays a zombie until
# waited for, and kill -0 still finds it.
fini() {
    ! { [ -r "/proc/$1/stat" ] && ! sed 's/.*) //' "/proc/$1/stat" | grep -q '^Z'; }
}
