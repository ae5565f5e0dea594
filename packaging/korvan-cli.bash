# bash completion for korvan-cli: its commands, their options, the files each
# one takes, the keys of set and get, and serial devices for --port. A test of
# the package checks that every command and option of korvan-cli --help is
# named here.

# Serial devices for --port. Under /dev (and with nothing typed yet) only
# serial devices: terminals with a device behind them in /sys/class/tty,
# links to pseudo-terminals, the /dev/serial/by-path and by-id links and
# /dev/korvan-gsm3, with the folders on the way to them. Any other typed path
# (a simulator's link such as /tmp/ttyKorvan) completes as a file name.
_korvan_cli_is_serial() {
    local target
    target=$(readlink -f -- "$1") || return 1
    [[ -c $target ]] || return 1
    if [[ -L $1 && $target == /dev/pts/[0-9]* ]]; then
        return 0
    fi
    [[ $target == /dev/* && -e /sys/class/tty/${target#/dev/}/device ]]
}

_korvan_cli_ports() {
    local cur=$1 candidates=() f
    if [[ -n $cur && $cur != /dev* ]]; then
        mapfile -t candidates < <(compgen -f -- "$cur")
        for f in "${candidates[@]}"; do
            [[ -d $f ]] && f+=/
            COMPREPLY+=("$f")
        done
    else
        if [[ -z $cur ]]; then
            candidates=(/dev/korvan-gsm3 /dev/serial/by-path/* /dev/serial/by-id/* /dev/ttyACM* /dev/ttyUSB*)
        else
            mapfile -t candidates < <(compgen -f -- "$cur")
        fi
        for f in "${candidates[@]}"; do
            if [[ -d $f && ! -L $f ]]; then
                [[ /dev/serial/by-path/ == "$f"/* || /dev/serial/by-id/ == "$f"/* ]] && COMPREPLY+=("$f/")
            elif _korvan_cli_is_serial "$f"; then
                COMPREPLY+=("$f")
            fi
        done
    fi
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace
}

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

    local commands="clear-storage devices diff fleet get image-info info keys new read set set-time show tables update write"
    local globals="--port --log --wait --timeout --help"

    case $prev in
        --port)
            _korvan_cli_ports "$cur"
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

    # The command's arguments so far: the words after it (and after fleet's
    # own command) that are neither options nor their values.
    local arguments=0
    while _korvan_cli_next_word; [[ -n $word ]]; do ((arguments++)); done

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
        devices) own="--json --ports" ;;
        fleet)
            local fleetOwn="--wait-next --again --report --ports"
            case $sub in
                write) own="--verify --default-tables --accounts --account-from $fleetOwn"; files=KorvanCnf ;;
                update) own="--main --boot --force $fleetOwn" ;;
            esac ;;
    esac

    if [[ $cur == -* ]]; then
        if ((device)); then
            COMPREPLY=($(compgen -W "$own $globals" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$own --help" -- "$cur"))
        fi
    elif [[ $command == fleet && -z $sub ]]; then
        COMPREPLY=($(compgen -W "write update" -- "$cur"))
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
