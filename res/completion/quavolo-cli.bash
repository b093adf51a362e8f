# bash completion for quavolo-cli                          -*- shell-script -*-
#
# The commands and their options come from the program's own --help, the
# phone names from `quavolo-cli phones`: what it completes is what the
# installed program takes.

_quavolo_cli_files() { # $1: extensions, "qvo|mid" ("" for any file)
    local IFS=$'\n' restore
    restore=$(shopt -p extglob)
    shopt -s extglob
    compopt -o filenames 2>/dev/null
    if [[ -n $1 ]]; then
        COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!*.@($1)" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
    eval "$restore"
}

_quavolo_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]} help synopsis
    program=$(type -P -- "${program/#\~/$HOME}" || type -P quavolo-cli) || return
    help=$("$program" --help 2>/dev/null) || return

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$(sed -n 's/^  \([a-z][a-z]*\)\( .*\)\{0,1\}$/\1/p' <<<"$help") --help" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]}
    synopsis=$(sed -n "s/^  $command\( \(.*\)\)\{0,1\}\$/\2/p" <<<"$help")

    case $prev in
    --phone)
        COMPREPLY=($(compgen -W "$("$program" phones 2>/dev/null | cut -f2)" -- "$cur"))
        return
        ;;
    --voice)
        COMPREPLY=($(compgen -W "ring piano guitar string buzzer phone" -- "$cur"))
        return
        ;;
    --channel)
        COMPREPLY=($(compgen -W "$(echo {1..16})" -- "$cur"))
        return
        ;;
    --speed)
        COMPREPLY=($(compgen -W "0.5 1" -- "$cur"))
        return
        ;;
    --chord)
        COMPREPLY=($(compgen -W "highest lowest latest" -- "$cur"))
        return
        ;;
    --track)
        return
        ;;
    --dialect)
        COMPREPLY=($(compgen -W "quavolo standard" -- "$cur"))
        return
        ;;
    --target)
        # `targets` prints name, phone or player, title; rtttl takes players only.
        local targets
        targets=$("$program" targets 2>/dev/null)
        [[ $synopsis == *'--target PLAYER'* ]] && targets=$(grep $'\tplayer\t' <<<"$targets")
        targets=$(cut -f1 <<<"$targets")
        [[ $synopsis == *'NAME|all'* ]] && targets+=$'\nall'
        COMPREPLY=($(compgen -W "$targets" -- "$cur"))
        return
        ;;
    --width | --bpm | --name | --device | --index)
        return
        ;;
    -o | --output)
        # The extensions after -o in the synopsis: "FILE.wav|.flac" or "FILE.svg|FILE.png".
        local kinds
        kinds=$(sed -n 's/.*-o \([^ ]*\).*/\1/p' <<<"$synopsis" | grep -o '\.[a-z0-9]*' | tr -d . | paste -sd '|')
        _quavolo_cli_files "$kinds"
        return
        ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        options=$(grep -o -- ' \[*-[-a-z]*' <<<" $synopsis" | tr -d ' [')
        [[ $synopsis == INPUT* ]] && options+=$'\n--channel\n--speed\n--index\n--track\n--chord'
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $synopsis in
    INPUT*) _quavolo_cli_files 'qvo|mid|midi|rtttl|rtx|txt' ;;
    FILE.mid*) _quavolo_cli_files 'mid|midi' ;;
    *LIBRARY*) _quavolo_cli_files 'so' ;;
    esac
}

complete -F _quavolo_cli quavolo-cli
