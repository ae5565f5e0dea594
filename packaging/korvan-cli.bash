# bash completion for korvan-cli: its commands, their options and the files
# each one takes. A test of the package checks that every command and option
# of korvan-cli --help is named here.

_korvan_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="clear-storage diff image-info info keys new read set set-time show tables update write"
    local globals="--port --log --wait --timeout --help"

    case $prev in
        --port)
            COMPREPLY=($(compgen -f -- "${cur:-/dev/}"))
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

    # The command is the first word that is neither an option nor an option's value.
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --port | --log | --wait | --timeout | --main | --boot | --cid2epaf | --epaf2cid | --from-json) ((i++)) ;;
            -*) ;;
            *) command=${words[i]}; break ;;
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

    local own="" files=""
    case $command in
        new) own="--force"; files=KorvanCnf ;;
        show) own="--json"; files=KorvanCnf ;;
        keys | info) own="--json" ;;
        set) own="--force --from-json"; files=KorvanCnf ;;
        diff) own="--device --json"; files=KorvanCnf ;;
        read) files=KorvanCnf ;;
        write) own="--verify --default-tables --dry-run --show-changes"; files=KorvanCnf ;;
        tables) own="--cid2epaf --epaf2cid --json"; files=KorvanCid ;;
        update) own="--main --boot" ;;
        image-info) files=bin ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$own $globals" -- "$cur"))
    elif [[ $command == tables && $prev == tables ]]; then
        COMPREPLY=($(compgen -W "import export show" -- "$cur"))
    elif [[ $command == tables && $prev == --json ]]; then
        _filedir json
    elif [[ -n $files ]]; then
        _filedir "$files"
    fi
} &&
    complete -F _korvan_cli korvan-cli
