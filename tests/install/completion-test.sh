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

# The word breaks of an interactive bash: = among them.
COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'

# Completes the words of `line` (the last one being completed) and prints the candidates as
# the completed word reads on the line.
complete_line() {
    COMP_LINE="$host $1"
    # As bash does, = is a word of its own, and only what follows it is completed.
    read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
    [[ $1 == *" " || -z $1 ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _rodadev_host
    local last=${1##* } prefix=
    [[ $last == *=* ]] && prefix=${last%"${last##*=}"}
    ((${#COMPREPLY[@]})) && printf "$prefix%s\n" "${COMPREPLY[@]}" | sort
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
    if grep -qx -- "$word" <<<"$(complete_line "$line")"; then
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
# Devices only: the line that says why no sound card was found names none.
expect "--simulate --bench-driver= run " intspk0
refuse "--simulate --bench-driver= run " no
refuse "--simulate --bench-driver= run " Audio0
# A test's parameters as NAME=, then each one's values: 0 and 1, the options, an integer's
# default and range; a parameter given already is not offered again.
expect "--simulate run Audio0 waveChannelTest " volume= leftChannel= retries=
expect "--simulate run Audio0 waveChannelTest left" leftChannel=
refuse "--simulate run Audio0 waveChannelTest left" volume=
expect "--simulate run Audio0 waveChannelTest leftChannel=" leftChannel=0 leftChannel=1
expect "--simulate run Audio0 harmonicDistortionTest RecSrc=" RecSrc=SelectMic RecSrc=SelectLine RecSrc=SelectCD RecSrc=SelectAux
expect "--simulate run Audio0 harmonicDistortionTest RecSrc=SelectL" RecSrc=SelectLine
refuse "--simulate run Audio0 harmonicDistortionTest RecSrc=SelectL" RecSrc=SelectMic
expect "--simulate run Audio0 harmonicDistortionTest minPowerdB=" minPowerdB=60 minPowerdB=0 minPowerdB=100
expect "--simulate run Audio0 waveChannelTest volume=60 " leftChannel=
refuse "--simulate run Audio0 waveChannelTest volume=60 " volume=
refuse "--simulate run Audio0 wavePlayTest " volume=
# A value option's value is no command: after `--answer 1` the command is still to come.
expect "--answer 1 " run identify
((failures == 0)) && echo "completion ok"
exit $((failures > 0))
