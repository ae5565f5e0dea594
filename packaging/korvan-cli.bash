# bash completion for korvan-cli: its commands, their options and the files
# each one takes. A test of the package checks that every command and option
# of korvan-cli --help is named here.

# The next word of the line from index i on that is neither an option nor an
# option's value, in word (empty when there is none); i moves past it. Uses
# the caller's words, cword, valued, i and word.
_korvan_cli_next_word() {
    word=""
    for (( ; i < cword; i++)); do
        if [[ $valued == *" ${words[i]} "* ]]; then
            ((i++))
        elif [[ ${words[i]} != -* ]]; then
            word=${words[i]}
            ((i++))
            return
        fi
    done
}

_korvan_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="clear-storage devices diff fleet image-info info keys new read set set-time show tables update write"
    local globals="--port --log --wait --timeout --help"

    case $prev in
        --port)
            COMPREPLY=($(compgen -f -- "${cur:-/dev/}"))
            return ;;
        --log | --cid2epaf | --epaf2cid | --report | --ports)
            _filedir
            return ;;
        --accounts)
            _filedir csv
            return ;;
        --from-json)
            _filedir json
            return ;;
        --main | --boot)
            _filedir bin
            return ;;
        --wait | --timeout | --account-from)
            return ;;
    esac

    # The options that take a value: the word after one is not a command.
    local valued=" --port --log --wait --timeout --main --boot --cid2epaf --epaf2cid --from-json --report --accounts \
--account-from --ports "
    local i=1 word command
    _korvan_cli_next_word
    command=$word

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$globals --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    # fleet takes its own command next: fleet write, fleet update.
    local sub=""
    if [[ $command == fleet ]]; then
        _korvan_cli_next_word
        sub=$word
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
        devices) own="--json --ports" ;;
        fleet)
            local fleetOwn="--wait-next --again --report --ports"
            case $sub in
                write) own="--verify --default-tables --accounts --account-from $fleetOwn"; files=KorvanCnf ;;
                update) own="--main --boot $fleetOwn" ;;
            esac ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$own $globals" -- "$cur"))
    elif [[ $command == fleet && -z $sub ]]; then
        COMPREPLY=($(compgen -W "write update" -- "$cur"))
    elif [[ $command == tables && $prev == tables ]]; then
        COMPREPLY=($(compgen -W "import export show" -- "$cur"))
    elif [[ $command == tables && $prev == --json ]]; then
        _filedir json
    elif [[ -n $files ]]; then
        _filedir "$files"
    fi
} &&
    complete -F _korvan_cli korvan-cli
