# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the Wine scripts. Wine turns the Unix command line into the
# program's UTF-16 one, and a console's output back, in the C library's
# locale (LC_ALL, else LC_CTYPE, else LANG). With no locale set, one that is
# not UTF-8, or a UTF-8 one that is not installed (the C library then falls
# back to ASCII), a name such as "Ωmega" loses its letters without a word:
# qvpxie would count the modules of "N)mega". qvUtf8Locale runs Wine under
# C.UTF-8 instead (exported, so that what the caller runs next says nothing
# again) and says so on standard error.
# usage: qvUtf8Locale NAME   (NAME: who says it, as in "wine-run.sh: ...")
qvUtf8Locale() {
    local who=$1 charmap variable name reason
    charmap=$(locale charmap 2>/dev/null) || charmap=
    [ "$charmap" = UTF-8 ] && return 0
    for variable in LC_ALL LC_CTYPE LANG; do
        name=${!variable:-}
        [ -n "$name" ] && break
    done
    if [ -z "$name" ]; then
        reason="no locale is set (LC_ALL, LC_CTYPE and LANG are unset)"
    elif [ -n "$(LC_ALL=$name locale charmap 2>&1 >/dev/null)" ]; then
        reason="the locale $name ($variable) is not installed (locale -a lists those that are)"
    else
        reason="the locale $name ($variable) is $charmap, not UTF-8"
    fi
    if [ "$(LC_ALL=C.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
        echo "$who: $reason, and C.UTF-8 is not installed either: names outside ASCII" \
            "will not reach the program intact (install the package locales)" >&2
        return 0
    fi
    echo "$who: $reason; Wine runs under C.UTF-8, so that names reach the program intact" >&2
    export LC_ALL=C.UTF-8
}
