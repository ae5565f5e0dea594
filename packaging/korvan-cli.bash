# bash completion for korvan-cli: its commands, their options, the files each
# one takes, the keys of set and get, and serial devices for --port. A test of
# the package checks that every command and option of korvan-cli --help is
# named here.

# Serial devices for --port: the usual device nodes when nothing is typed yet,
# else what the typed path names that is a character device (or a folder on
# the way to one).
_korvan_cli_ports() {
    local cur=$1 candidates=() f
    if [[ -z $cur ]]; then
        candidates=(/dev/korvan-gsm3 /dev/serial/by-id/* /dev/ttyACM* /dev/ttyUSB*)
    else
        mapfile -t candidates < <(compgen -f -- "$cur")
    fi
    for f in "${candidates[@]}"; do
        if [[ -c $f ]]; then
            COMPREPLY+=("$f")
        elif [[ -d $f ]]; then
            COMPREPLY+=("$f/")
        fi
    done
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace
}

_korvan_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="clear-storage diff get image-info info keys new read set set-time show tables update write"
    local globals="--port --log --wait --timeout --help"

    case $prev in
        --port)
            _korvan_cli_ports "$cur"
            return ;;
        --log | --cid2epaf | --epaf2cid)
            _filedir
            return ;;
        --from-json)
            _filedir json
            return ;;
        --main | --boot)
            _filedir bin
            return ;;
        --wait | --timeout)
            return ;;
    esac

    # The command is the first word that is neither an option nor an option's
    # value; the words after it that are neither are its arguments.
    local command="" i arguments=0
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --port | --log | --wait | --timeout | --main | --boot | --cid2epaf | --epaf2cid | --from-json) ((i++)) ;;
            -*) ;;
            *) if [[ -z $command ]]; then command=${words[i]}; else ((arguments++)); fi ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$globals --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    # Commands that work on files alone offer only their own options and --help.
    local own="" files="" device=1
    case $command in
        new) own="--force"; files=KorvanCnf; device=0 ;;
        show) own="--json"; files=KorvanCnf; device=0 ;;
        diff) own="--device --json"; files=KorvanCnf ;;
        set) own="--force --from-json"; files=KorvanCnf; device=0 ;;
        get) files=KorvanCnf; device=0 ;;
        keys) own="--json"; device=0 ;;
        info) own="--json" ;;
        read) files=KorvanCnf ;;
        write) own="--verify --default-tables --dry-run --show-changes"; files=KorvanCnf ;;
        tables) own="--cid2epaf --epaf2cid --json"; files=KorvanCid; device=0 ;;
        update) own="--main --boot --force --json" ;;
        image-info) own="--json"; files=bin; device=0 ;;
    esac

    if [[ $cur == -* ]]; then
        if ((device)); then
            COMPREPLY=($(compgen -W "$own $globals" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$own --help" -- "$cur"))
        fi
    elif [[ $command == tables && $arguments -eq 0 ]]; then
        COMPREPLY=($(compgen -W "import export show" -- "$cur"))
    elif [[ $command == tables && $prev == --json ]]; then
        _filedir json
    elif [[ ($command == set || $command == get) && $arguments -ge 1 ]]; then
        # The keys of the settings, as korvan-cli keys lists them; set takes KEY=VALUE.
        local keys
        keys=$("${words[0]}" keys 2>/dev/null | cut -f1)
        if [[ $command == set ]]; then
            COMPREPLY=($(compgen -W "$keys" -S = -- "$cur"))
            compopt -o nospace
        else
            COMPREPLY=($(compgen -W "$keys" -- "$cur"))
        fi
    elif [[ -n $files ]]; then
        _filedir "$files"
    fi
} &&
    complete -F _korvan_cli korvan-cli
