#!/bin/sh
# Runs a test command that needs root (or sudo without a password). Anyone
# else is told why and gets status 77, which CTest reports as skipped.
# Usage: exiger-root.sh REASON COMMAND [ARGUMENT...]
set -eu
raison=$1
shift
if [ "$(id -u)" -ne 0 ] && ! { command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; }; then
    echo "needs root: $raison"
    exit 77
fi
exec "$@"
