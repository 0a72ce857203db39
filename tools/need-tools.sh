# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts of tools/ that the README's two commands do not
# start: they check for the tools they need instead of installing them.
# needTools TOOL[:PACKAGE]...: exits with 127 naming each tool that is not on
# the PATH and the Debian packages that bring them (PACKAGE, by default the
# tool's own name).
needTools() {
    local tool missing=() packages=()
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null 2>&1 && continue
        missing+=("${tool%%:*}")
        packages+=("${tool#*:}")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "$(basename "$0"): ${missing[*]} not found; install with: sudo apt-get install" \
        "${packages[*]} (or tools/install-deps.sh, which installs all that the tests need)" >&2
    exit 127
}
