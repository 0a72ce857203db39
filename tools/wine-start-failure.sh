# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # used by the scripts that source it
# Sourced by wine-run.sh and wine-prefix.sh: Wine 8.0 at times cannot map
# the shared user data as it starts a program, and ends it with exit code 1
# before its main. With its error channel "virtual" on, Wine says so as the
# first line of the program's standard error, starting with this text.
wineStartReport='err:virtual:virtual_alloc_first_teb '

# noteStartFailure PREFIX ATTEMPT STATUS COMMAND...: logs one such failure
# beside the prefix.
noteStartFailure() {
    local prefix=$1 attempt=$2 status=$3
    shift 3
    echo "$(date -u +%Y-%m-%dT%H:%M:%SZ) $* (attempt $attempt): exit code $status before main" \
        >>"$prefix.start-failures.log"
}
