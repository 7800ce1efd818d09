# The `quor` and `tabname` shell commands. They check their arguments here, so that a typo gets a short
# message in the shell instead of a silent refusal by the terminal, then send the verb over the control
# channel. The terminal checks everything again: the token proves the report comes from this shell.

typeset -ga __quor_widget_kinds=(
    stats clocks nowplaying weather ping pulse ports git procs docker clipboard cert netmap sshstats
    logtail thermal ledger grok irc matrix hex radar globe audio busy glitch glitchpet cipherdrop
    beatgrid choombas call wire cam
)

typeset -ga __quor_help_rows=(
    'tabname NAME'              'Name the current tab'
    'tabname'                   'Back to the automatic tab title'
    'quor theme <name>|list'    'Switch theme'
    'quor prompt <style>|list'  'Switch prompt style'
    'quor widget <slot> <name>' 'Put a widget in drawer slot 1–5'
    'quor drawer'               'Show / hide the widget drawer'
    'quor hack'                 'Hack Mode panic'
    'quor snap [file.png]'      'Save a window snapshot'
    'quor clear'                'Clear screen and scrollback'
    'quor help'                 'Usage'
)

# A verb for the terminal. It goes to the terminal itself, so that `quor ... >file` still reaches it.
__quor_control() {
    emulate -L zsh
    if [[ -z $QUORTERM_TOKEN ]]; then
        print -ru2 -- "quor: not a QuorTerm session (no session token)"
        return 1
    fi
    { __quor_send "$@" >/dev/tty } 2>/dev/null || __quor_send "$@"
}

# A short message about bad input, and the status of a usage error.
__quor_error() {
    emulate -L zsh
    print -ru2 -- "$1"
    return 2
}

quor() {
    emulate -L zsh
    local REPLY  # the helpers answer in REPLY; the user's stays as it was
    local cmd=${1-}
    (( $# )) && shift
    case $cmd in
        (theme) __quor_cmd_theme "$@" ;;
        (prompt) __quor_cmd_prompt "$@" ;;
        (widget) __quor_cmd_widget "$@" ;;
        (snap) __quor_cmd_snap "$@" ;;
        (hack|drawer|clear)
            (( $# )) && { __quor_error "quor $cmd: takes no arguments"; return }
            __quor_control $cmd
            ;;
        (help|-h|--help) __quor_help ;;
        ('') __quor_help; return 2 ;;
        (*) __quor_error "quor: unknown command '${(V)cmd}' (see: quor help)" ;;
    esac
}

__quor_help() {
    emulate -L zsh
    local k v
    print -r -- "QuorTerm shell commands"
    for k v in $__quor_help_rows; do
        print -r -- "  ${(r:27:)k} $v"
    done
    print -r -- "Over SSH the remote shell has no QuorTerm session token, so these commands are ignored there."
}

# ---- quor theme ----------------------------------------------------------------------------------

__quor_cmd_theme() {
    emulate -L zsh
    local want="$*" list=$QUORTERM_STATE_DIR/themes.txt
    if [[ -z $want ]]; then
        __quor_error "usage: quor theme <name>|list"
        return
    fi
    local -a rows
    [[ -n $QUORTERM_STATE_DIR && -f $list && -r $list ]] && rows=( ${(f)"$(<$list)"} )
    if [[ $want == list ]]; then
        if (( ! $#rows )); then
            print -ru2 -- "quor theme: the theme list is not available"
            return 1
        fi
        __quor_theme_list $rows
        return
    fi
    if [[ $want == *[[:cntrl:]\;]* ]]; then
        __quor_error "quor theme: unknown theme '${(V)want}' (see: quor theme list)"
        return
    fi
    if (( ! $#rows )); then
        # No list to check against: the terminal answers for unknown names.
        __quor_control theme "$want"
        return
    fi
    # The identifier exactly, else an identifier or a name in any case.
    local row id name match=''
    for row in $rows; do
        id=${row%%$'\t'*}
        [[ $id == $want ]] && { match=$id; break }
    done
    if [[ -z $match ]]; then
        for row in $rows; do
            id=${row%%$'\t'*}
            name=${${row#*$'\t'}%%$'\t'*}
            if [[ ${(L)id} == ${(L)want} || ${(L)name} == ${(L)want} ]]; then
                match=$id
                break
            fi
        done
    fi
    if [[ -z $match ]]; then
        __quor_error "quor theme: unknown theme '$want' (see: quor theme list)"
        return
    fi
    __quor_control theme "$match"
}

__quor_theme_list() {
    emulate -L zsh
    local row id name kind mark current=${__quor_theme_id:-$QUORTERM_PROMPT}
    for row in "$@"; do
        id=${row%%$'\t'*}
        name=${${row#*$'\t'}%%$'\t'*}
        kind=${row##*$'\t'}
        mark=' '
        [[ $id == $current ]] && mark='*'
        print -r -- "$mark ${(r:24:)${(V)id}} ${(r:28:)${(V)name}} ${(V)kind}"
    done
}

# ---- quor prompt ---------------------------------------------------------------------------------

__quor_cmd_prompt() {
    emulate -L zsh
    if (( $# != 1 )) || [[ -z $1 ]]; then
        __quor_error "usage: quor prompt <style>|list"
        return
    fi
    local want=${(L)1} s
    if [[ $want == list ]]; then
        __quor_prompt_list
        return
    fi
    if [[ $want == (mine|keep|auto) ]]; then
        __quor_control prompt $want
        return
    fi
    for s in $__quor_styles; do
        if (( ${${=__quor_style_names[$s]}[(Ie)$want]} )); then
            __quor_control prompt $want
            return
        fi
    done
    __quor_error "quor prompt: unknown style '${(V)1}' (see: quor prompt list)"
}

__quor_prompt_list() {
    emulate -L zsh
    local s mark current=''
    if [[ $__quor_mode == native ]]; then
        __quor_style
        current=$REPLY
    fi
    for s in $__quor_styles; do
        mark=' '
        [[ $s == $current ]] && mark='*'
        print -r -- "$mark ${(r:8:)s}${(r:22:)__quor_style_title[$s]} ${(j:, :)${=__quor_style_names[$s]}}"
    done
    print -r -- "  also: keep (your own prompt), auto (the theme's style)"
}

# ---- quor widget ---------------------------------------------------------------------------------

__quor_cmd_widget() {
    emulate -L zsh
    if (( $# != 2 )); then
        __quor_error "usage: quor widget <slot 1–5> <name>"
        return
    fi
    if [[ $1 != [1-5] ]]; then
        __quor_error "quor widget: the slot is a number from 1 to 5, not '${(V)1}'"
        return
    fi
    local kind=${(L)2}
    if (( ! ${__quor_widget_kinds[(Ie)$kind]} )); then
        __quor_error "quor widget: unknown widget '${(V)2}'; one of: $__quor_widget_kinds"
        return
    fi
    __quor_control widget $1 $kind
}

# ---- quor snap -----------------------------------------------------------------------------------

__quor_cmd_snap() {
    emulate -L zsh
    if (( $# > 1 )); then
        __quor_error "usage: quor snap [file.png]"
        return
    fi
    local file=${1-}
    if [[ -z $file ]]; then
        local stamp='%D{%Y%m%d-%H%M%S}'
        file=${XDG_PICTURES_DIR:-$HOME/Pictures}/QuorTerm-${(%)stamp}.png
    fi
    # Absolute, with "." and ".." resolved: the terminal takes no parent steps.
    file=${file:a}
    if [[ $file != *.png ]]; then
        __quor_error "quor snap: the file name must end in .png"
        return
    fi
    __quor_b64 $file
    __quor_control snap $REPLY
}

# ---- tabname -------------------------------------------------------------------------------------

tabname() {
    emulate -L zsh
    local REPLY
    local name="$*"
    if [[ -z $name ]]; then
        __quor_control tabname
    else
        __quor_b64 $name
        __quor_control tabname $REPLY
    fi
}
