#!/usr/bin/env bash
# The host's bash completion as bash runs it, against the built host: commands and options from
# its --help, devices and tests from `identify --brief`, option values from the host's own lists.
# usage: completion-test.sh COMPLETION_FILE HOST
set -uo pipefail
completion=$1
host=$2
[[ -f /usr/share/bash-completion/bash_completion ]] || { echo "bash-completion is not installed"; exit 77; }
source /usr/share/bash-completion/bash_completion
source "$completion"
failures=0

# Completes the words of `line` (the last one being completed) and prints the candidates.
complete_line() {
    COMP_LINE="$host $1"
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $1 == *" " || -z $1 ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _rodadev_host
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local line=$1; shift
    local got
    got=$(complete_line "$line")
    for word in "$@"; do
        if ! grep -qx -- "$word" <<<"$got"; then
            echo "FAIL: '$line' does not offer '$word'; offered: $(tr '\n' ' ' <<<"$got")"
            failures=$((failures + 1))
        fi
    done
}

refuse() {
    local line=$1 word=$2
    if complete_line "$line" | grep -qx -- "$word"; then
        echo "FAIL: '$line' offers '$word'"
        failures=$((failures + 1))
    fi
}

expect "" catalog identify run diagnose send version
expect "--" --simulate --bench-fault --keep-recordings --answer --help
expect "--backend " oss alsa
expect "--simulate --bench-fault " treble-loss help
expect "--simulate run " Audio0 intspk0
expect "--simulate run Audio0 " internalLoopbackToLineTest frequencyResponseTest
refuse "--simulate run Audio0 " continuousToneTest
expect "--simulate run intspk0 " continuousToneTest randomToneTest
expect "--simulate diagnose " Audio0
# A value option's value is no command: after `--answer 1` the command is still to come.
expect "--answer 1 " run identify
((failures == 0)) && echo "completion ok"
exit $((failures > 0))
