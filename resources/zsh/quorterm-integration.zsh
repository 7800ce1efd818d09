# QuorTerm shell integration: reports to the terminal, the native prompt, and the `quor` and `tabname`
# commands. This folder's .zshrc sources it once per interactive shell, after the user's own .zshrc.
#
# What the terminal reads, per command:
#
#   OSC 133;A                      the prompt starts           first thing the prompt draws
#   OSC 133;B                      the prompt is drawn         last thing the prompt draws
#   OSC 1337;CurrentCommand=<b64>  the line as typed           last preexec hook, then:
#   OSC 133;C                      the command starts
#   OSC 133;D;<status>             the command ended           first precmd hook, then:
#   OSC 7;file://host/path         the directory, whenever it changed, and again after every command
#
# and the private control channel, OSC 7717;$QUORTERM_TOKEN;<verb>[;<argument>...]: "prompt-ready" once
# the SIGUSR1 handler is in place, "ssh" when an ssh command starts (with its host) and ends (without),
# and the verbs of `quor` and `tabname`.
#
# Per prompt everything is zsh builtins: no process is started to report or to draw a prompt. The state
# files are read again only when their folder changed (the terminal replaces them whole, by rename, so
# the folder's modification time moves with every write); a prompt costs two stat calls. That path also
# keeps function calls few, since each one costs zsh a heap allocation.
#
# Private names start with __quor_. The names the user sees are `quor`, `tabname`, TRAPUSR1 (kept
# chained to a handler the user had) and, with QUORTERM_SSH_SHARE=1, an `ssh` wrapper.

(( ${+functions[__quor_precmd_first]} )) && return 0

zmodload -F zsh/stat b:zstat 2>/dev/null
zmodload -F zsh/datetime p:EPOCHREALTIME 2>/dev/null
autoload -Uz add-zsh-hook

typeset -g __quor_dir=${${(%):-%x}:a:h}

# A shell started from this one is a nested shell: .zshenv then leaves the integration out.
if [[ $QUORTERM_SHIM_DEPTH == <-> ]]; then
    export QUORTERM_SHIM_DEPTH=$(( QUORTERM_SHIM_DEPTH + 1 ))
else
    export QUORTERM_SHIM_DEPTH=1
fi

# ---- state ---------------------------------------------------------------------------------------

typeset -gi __quor_ran=0         # a command ran since the last prompt
typeset -gi __quor_ready=0       # the first prompt has been set up
typeset -gi __quor_ssh_open=0    # an ssh host was reported for the running command
typeset -gi __quor_cwd_again=0   # a command ran, and may have reported a directory of its own
typeset -gi __quor_status=0      # status of the last command, for the prompt
typeset -g  __quor_started=''    # when the running command started
typeset -g  __quor_duration=''   # how long the last command took, as shown
typeset -g  __quor_pwd_sent=''   # the directory last reported
typeset -gi __quor_opt_subst=0 __quor_opt_bang=0   # the user's prompt options, read before emulate

# "keep": the user's prompt stays, only the marks are added; "native": one of our layouts.
typeset -g __quor_mode=keep
[[ -n $QUORTERM_PROMPT && $QUORTERM_PROMPT != keep ]] && __quor_mode=native

typeset -g __quor_mark_a=$'%{\e]133;A\a%}' __quor_mark_b=$'%{\e]133;B\a%}'

# The 20 layouts: raw value, title and the names `quor prompt` accepts.
typeset -ga __quor_styles=(builtin a b c d e f g h i j k l m n o p q r s)
typeset -gA __quor_style_title=(
    builtin 'Neon Basic'           a 'A · Neural Link'      b 'B · Glitch'
    c 'C · Corp Terminal'          d 'D · Minimal Neon'     e 'E · Netrunner Deck'
    f 'F · Router CLI'             g 'G · Mainframe 3270'   h 'H · Signal Bars'
    i 'I · Kanji Rain'             j 'J · Hazard Mode'      k 'K · Holo Card'
    l 'L · Twin Rail'              m 'M · Uplink HUD'       n 'N · Exit Siren'
    o 'O · Packet Hop'             p 'P · Chrono Strip'     q 'Q · Black Box'
    r 'R · Datastream Tags'        s 'S · Synth Banner'
)
typeset -gA __quor_style_names=(
    builtin 'builtin built-in'     a 'a neural neural-link' b 'b glitch'
    c 'c corp corp-terminal'       d 'd minimal minimal-neon'
    e 'e netrunner netrunner-deck' f 'f router router-cli'
    g 'g mainframe mainframe-3270 3270'                     h 'h signal signal-bars'
    i 'i kanji kanji-rain'         j 'j hazard hazard-mode' k 'k holo holo-card'
    l 'l twin twin-rail'           m 'm uplink uplink-hud'  n 'n siren exit-siren'
    o 'o packet packet-hop'        p 'p chrono chrono-strip' q 'q blackbox black-box'
    r 'r datastream datastream-tags tags'                   s 's synth synth-banner'
)

# From the state folder. Colours are "#RRGGBB"; the fallbacks are those of the default theme.
typeset -gA __quor_c=(path '#00F0FF' git '#FF2BD6' ok '#39FF14' fail '#FF3355' muted '#6B7A90'
                      warning '#F5D90A' bg '#04080F')
typeset -gA __quor_c_default=(${(kv)__quor_c})
typeset -g  __quor_char='❯' __quor_theme_id='' __quor_theme_style='' __quor_style_file=''
typeset -gi __quor_hazard_on=0
typeset -ga __quor_hazard_pats=()
typeset -g  __quor_bars=''
typeset -gi __quor_link_known=0 __quor_link_vpn=0 __quor_link_up=0
typeset -g  __quor_link_if='' __quor_link_addr=''
typeset -g  __quor_state_seen=''  # modification time of the state folder when last read
typeset -g  __quor_layout=builtin # the layout to draw, from the state files
typeset -gi __quor_hazard=0       # hazard mode applies to this shell

# The git branch of the working directory, read from .git without running git.
typeset -g __quor_git='' __quor_git_pwd=$'\0' __quor_git_dir='' __quor_git_head=''

# ---- encoding ------------------------------------------------------------------------------------

# Standard base64 of the bytes of $1, in REPLY.
__quor_b64() {
    emulate -L zsh
    setopt no_multibyte
    local abc='ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
    local -a c out
    c=( ${(s::)1} )
    local -i n=$#c i=1 x y z
    local ch
    while (( i + 2 <= n )); do
        ch=$c[i];   (( x = #ch & 255 ))
        ch=$c[i+1]; (( y = #ch & 255 ))
        ch=$c[i+2]; (( z = #ch & 255 ))
        out+=$abc[1+x/4]$abc[1+x%4*16+y/16]$abc[1+y%16*4+z/64]$abc[1+z%64]
        (( i += 3 ))
    done
    if (( n - i == 1 )); then
        ch=$c[i];   (( x = #ch & 255 ))
        ch=$c[i+1]; (( y = #ch & 255 ))
        out+=$abc[1+x/4]$abc[1+x%4*16+y/16]$abc[1+y%16*4]=
    elif (( n == i )); then
        ch=$c[i]; (( x = #ch & 255 ))
        out+=$abc[1+x/4]$abc[1+x%4*16]==
    fi
    REPLY=${(j::)out}
}

# $1 percent-encoded for a file URL (bytes other than letters, digits and "/._~-"), in REPLY.
__quor_urlpath() {
    emulate -L zsh
    setopt no_multibyte
    local p=$1 out='' ch
    if [[ $p != *[^A-Za-z0-9/._~-]* ]]; then
        REPLY=$p
        return
    fi
    local -i i x
    for (( i = 1; i <= $#p; i++ )); do
        ch=$p[i]
        if [[ $ch == [A-Za-z0-9/._~-] ]]; then
            out+=$ch
        else
            (( x = #ch & 255 ))
            out+=%${(l:2::0:)$(( [##16] x ))}
        fi
    done
    REPLY=$out
}

# ---- reports -------------------------------------------------------------------------------------

__quor_osc() {
    emulate -L zsh
    builtin print -rn -- $'\e]'"$1"$'\a'
}

# A control report: the token, the verb, then its arguments, separated by ";".
__quor_send() {
    emulate -L zsh
    [[ -n $QUORTERM_TOKEN ]] || return 1
    __quor_osc "7717;$QUORTERM_TOKEN;${(j:;:)@}"
}

__quor_report_cwd() {
    emulate -L zsh
    local REPLY
    __quor_pwd_sent=$PWD
    __quor_urlpath $PWD
    __quor_osc "7;file://$HOST$REPLY"
}

# The destination of an ssh command line ([user@]host as given, or with -l's user) in REPLY, and in reply
# what ssh needs besides it to reach the same host: "p=<port>", "i=<identity file, absolute, base64>" and
# "J=<jump hosts>"; false when the line does not start ssh, or not towards a plain host name.
__quor_ssh_target() {
    emulate -L zsh
    setopt extended_glob
    local -a w=( ${(z)1} )
    local -i i=1 k
    while (( i <= $#w )) && [[ $w[i] == [A-Za-z_][A-Za-z0-9_]#=* || $w[i] == (command|exec|noglob|nocorrect|builtin|-) ]]; do
        (( i++ ))
    done
    [[ ${(Q)w[i]-} == (ssh|*/ssh) ]] || return 1
    local a opt val user='' dest='' port='' oport='' ident='' jump=''
    reply=()
    for (( i++; i <= $#w; i++ )); do
        a=${(Q)w[i]}
        [[ $a == (\;|\&|\&\&|\||\|\||\;\;) ]] && break
        if [[ $a == -- ]]; then
            dest=${(Q)w[i+1]-}
            break
        fi
        if [[ $a != -?* ]]; then
            dest=$a
            break
        fi
        # An option cluster; these options take a value, attached or as the next word.
        opt=${a#-}
        for (( k = 1; k <= $#opt; k++ )); do
            if [[ $opt[k] == [BbcDEeFIiJLlmOoPpQRSWw] ]]; then
                val=${opt[k+1,-1]}
                if [[ -z $val ]]; then
                    (( i++ ))
                    val=${(Q)w[i]-}
                fi
                case $opt[k] in
                    (l) user=$val ;;
                    (p) port=$val ;;
                    (i) [[ -z $ident ]] && ident=$val ;;  # ssh tries the first one first
                    (J) jump=$val ;;
                    # "-o Port=N" (or "Port N"): the first one counts, and any -p wins over it, as in ssh.
                    (o) if [[ -z $oport && $val == (#i)port[[:space:]=]* ]]; then
                            oport=${${val#(#i)port}##[[:space:]=]#}
                            [[ -n $oport ]] || oport=-
                        fi ;;
                esac
                break
            fi
        done
    done
    [[ -z $port ]] && port=$oport
    if [[ $dest == ssh://* ]]; then
        dest=${dest#ssh://}
        dest=${dest%%/*}
        if [[ $dest == *:<-> ]]; then
            port=${dest##*:}
            dest=${dest%:*}
        fi
    fi
    [[ -n $user && $dest != *@* ]] && dest=$user@$dest
    [[ -n $dest && $dest != -* && $dest == [[:alnum:]._@:-]## && ${#dest} -le 253 ]] || return 1
    # What the report cannot carry safely makes it no report at all: a widget must not reach another host.
    [[ -z $port || $port == <-> ]] || return 1
    [[ -z $jump || $jump == [[:alnum:]._@:,-]## ]] || return 1
    [[ -n $port ]] && reply+=( p=$port )
    if [[ -n $ident ]]; then
        [[ $ident == '~' || $ident == '~/'* ]] && ident=$HOME${ident#'~'}
        [[ $ident == /* ]] || ident=$PWD/$ident
        __quor_b64 $ident
        reply+=( i=$REPLY )
    fi
    [[ -n $jump ]] && reply+=( J=$jump )
    REPLY=$dest
}

# ---- hooks ---------------------------------------------------------------------------------------

# First precmd hook: the end of the command, then the directory.
__quor_precmd_first() {
    local -i st=$?
    emulate -L zsh
    __quor_status=$st
    if (( __quor_ran )); then
        __quor_ran=0
        builtin print -rn -- $'\e]133;D;'$st$'\a'
        # How long it took, as the prompt shows it.
        local -F d=$(( ${EPOCHREALTIME:-$SECONDS} - __quor_started ))
        local -i s=d
        if (( d < 10 )); then
            printf -v __quor_duration '%.2fs' $(( d < 0 ? 0 : d ))
        elif (( d < 60 )); then
            printf -v __quor_duration '%.1fs' $d
        elif (( s < 3600 )); then
            printf -v __quor_duration '%dm%02ds' $(( s / 60 )) $(( s % 60 ))
        else
            printf -v __quor_duration '%dh%02dm' $(( s / 3600 )) $(( s % 3600 / 60 ))
        fi
        if (( __quor_ssh_open )); then
            __quor_ssh_open=0
            __quor_send ssh
        fi
    fi
    # Any command may have reported a folder of its own: a remote shell naming its folder with a local
    # host name (localhost, this host's, none), reached by whatever route (a function, a script, a
    # jump host). The terminal then holds that one, so ours goes again.
    if (( __quor_cwd_again )) || [[ $PWD != $__quor_pwd_sent ]]; then
        __quor_cwd_again=0
        __quor_report_cwd
    fi
}

# Last precmd hook: the prompt, drawn natively or the user's with the marks around it.
__quor_precmd_last() {
    __quor_opt_subst=0 __quor_opt_bang=0
    [[ -o prompt_subst ]] && __quor_opt_subst=1
    [[ -o prompt_bang ]] && __quor_opt_bang=1
    emulate -L zsh
    local REPLY  # the helpers answer in REPLY; the user's stays as it was
    # Plugins and frameworks add hooks after us, some only at their first prompt: keep ours outermost
    # so that D comes before anything they print and the prompt we set is the one drawn.
    if [[ $precmd_functions[1] != __quor_precmd_first || $precmd_functions[-1] != __quor_precmd_last ||
          $preexec_functions[-1] != __quor_preexec ]]; then
        __quor_hooks_order
    fi
    (( __quor_ready )) || __quor_first_prompt
    local -a seen
    if (( ! ${+builtins[zstat]} )) ||
        ! zstat -A seen -F '%s.%N' +mtime -- ${QUORTERM_STATE_DIR:-/nonexistent} 2>/dev/null ||
        [[ $seen[1] != $__quor_state_seen ]]; then
        __quor_state_seen=${seen[1]-}
        __quor_state_read
    fi
    if [[ $__quor_mode == native ]]; then
        __quor_prompt_build
    else
        __quor_prompt_mark_user
    fi
}

__quor_preexec() {
    emulate -L zsh
    local REPLY
    local line=${1:-$3}
    # The terminal keeps the first 4096 characters of a command line.
    __quor_b64 "${line[1,4096]}"
    __quor_osc "1337;CurrentCommand=$REPLY"
    local -a reply
    if __quor_ssh_target "${3:-$1}"; then
        __quor_send ssh "$REPLY" "${reply[@]}"
        __quor_ssh_open=1
    fi
    __quor_cwd_again=1
    __quor_osc "133;C"
    __quor_ran=1
    __quor_started=${EPOCHREALTIME:-$SECONDS}
}

# A new directory: look for its repository again (even after `cd .`, for one made meanwhile).
__quor_chpwd() {
    emulate -L zsh
    __quor_git_pwd=$'\0'
}

# Our precmd hooks first and last, our preexec hook last.
__quor_hooks_order() {
    emulate -L zsh
    precmd_functions=(__quor_precmd_first ${precmd_functions:#__quor_precmd_(first|last)} __quor_precmd_last)
    preexec_functions=(${preexec_functions:#__quor_preexec} __quor_preexec)
}

# Set up once all start-up files have run, so nothing in them (a .zlogin, say) replaces it unnoticed.
__quor_first_prompt() {
    emulate -L zsh
    __quor_ready=1
    if (( ${+functions[TRAPUSR1]} )) && [[ $functions[TRAPUSR1] != *__quor_reload* ]]; then
        functions -c TRAPUSR1 __quor_user_TRAPUSR1
    fi
    # The terminal sends SIGUSR1 after it rewrote the state files: read them and redraw the prompt.
    # (The handler must outlive this function, which emulate -L would otherwise see to.)
    setopt no_local_traps
    # No emulate here: a handler the user had runs with the user's options.
    TRAPUSR1() {
        (( ${+functions[__quor_user_TRAPUSR1]} )) && __quor_user_TRAPUSR1 "$@"
        __quor_reload
        return 0
    }
    __quor_ssh_share
    __quor_send prompt-ready
}

__quor_reload() {
    __quor_opt_subst=0 __quor_opt_bang=0
    [[ -o prompt_subst ]] && __quor_opt_subst=1
    [[ -o prompt_bang ]] && __quor_opt_bang=1
    emulate -L zsh
    local REPLY
    __quor_state_seen=''
    __quor_state_read
    # The terminal signals only when its own prompt is wanted: a shell that kept the user's prompt
    # draws ours from now on.
    [[ -n $__quor_style_file && $__quor_style_file != keep ]] && __quor_mode=native
    [[ $__quor_mode == native ]] && __quor_prompt_build
    if (( ${+builtins[zle]} )) && zle; then
        zle reset-prompt
    fi
}

# With QUORTERM_SSH_SHARE=1, ssh started here opens a control socket that the terminal's ssh widgets
# can share, so hosts that need a password or a second factor work for them too. A user's own ssh
# function or alias wins.
__quor_ssh_share() {
    emulate -L zsh
    [[ $QUORTERM_SSH_SHARE == 1 ]] || return
    (( ${+aliases[ssh]} || ${+functions[ssh]} )) && return
    function ssh {
        if [[ -d $HOME/.ssh ]]; then
            command ssh -o ControlMaster=auto -o "ControlPath=$HOME/.ssh/cm-quorterm-%C" \
                -o ControlPersist=120 "$@"
        else
            command ssh "$@"
        fi
    }
}

# ---- state files ---------------------------------------------------------------------------------

# The first line of a state file in REPLY; empty when it cannot be read.
__quor_state_line() {
    emulate -L zsh
    REPLY=''
    local f=$QUORTERM_STATE_DIR/$1
    [[ -n $QUORTERM_STATE_DIR && -f $f && -r $f ]] || return 1
    IFS= read -r REPLY 2>/dev/null <$f
    return 0
}

# Everything the prompt takes from the state folder, and what follows from it.
__quor_state_read() {
    emulate -L zsh
    __quor_read_theme
    __quor_read_style
    __quor_read_hazard
    __quor_read_bars
    __quor_read_links
    __quor_style
    __quor_layout=$REPLY
    __quor_hazard=0
    __quor_hazard_active && __quor_hazard=1
}

# "prompt-theme": id, style, path, git, ok, fail and muted colours, prompt character, warning, background.
__quor_read_theme() {
    emulate -L zsh
    setopt extended_glob
    __quor_state_line prompt-theme
    local -a f=( ${=REPLY} )
    __quor_theme_id=${${f[1]-}//[^A-Za-z0-9._-]/}
    __quor_theme_style=${${f[2]-}//[^a-z]/}
    local k v
    local -i i=3
    for k in path git ok fail muted _char warning bg; do
        v=${f[i]-}
        (( i++ ))
        if [[ $k == _char ]]; then
            # Anything the prompt would expand or that breaks the line goes.
            v=${v//[[:space:][:cntrl:]\$\`\\%]/}
            __quor_char=${v[1,3]:-❯}
        elif [[ $v == \#[[:xdigit:]](#c6) ]]; then
            __quor_c[$k]=$v
        else
            __quor_c[$k]=$__quor_c_default[$k]
        fi
    done
}

# "prompt-style": "keep", "auto" or a layout's raw value.
__quor_read_style() {
    emulate -L zsh
    __quor_state_line prompt-style
    local style=${REPLY//[^a-z-]/}
    # The user's own prompt comes back only with a new shell: until the user agrees to a restart, a
    # shell drawing ours keeps the layout it has.
    [[ $style == keep && $__quor_mode == native && -n $__quor_style_file ]] && return
    __quor_style_file=$style
}

# "prompt-hazard": "on" or "off", then the host patterns joined with ",".
__quor_read_hazard() {
    emulate -L zsh
    local f=$QUORTERM_STATE_DIR/prompt-hazard on='' pats=''
    if [[ -n $QUORTERM_STATE_DIR && -f $f && -r $f ]]; then
        { IFS= read -r on; IFS= read -r pats } 2>/dev/null <$f
    fi
    __quor_hazard_on=0
    [[ $on == on ]] && __quor_hazard_on=1
    # Only the characters a pattern may hold: nothing else can act as a glob operator below.
    __quor_hazard_pats=( ${(s:,:)pats//[^A-Za-z0-9._*?,-]/} )
}

# "pulse-bars": one digit, 0 to 4.
__quor_read_bars() {
    emulate -L zsh
    __quor_state_line pulse-bars
    __quor_bars=''
    [[ $REPLY == [0-4] ]] && __quor_bars=$REPLY
}

# "net-links": vpn=0|1 if=<name> up=0|1 [addr=<first octet>.•.•.•]. Only a masked address is shown.
__quor_read_links() {
    emulate -L zsh
    setopt extended_glob
    __quor_state_line net-links
    __quor_link_known=0 __quor_link_vpn=0 __quor_link_up=0 __quor_link_if='' __quor_link_addr=''
    [[ $REPLY == vpn=* ]] || return
    local w
    for w in ${=REPLY}; do
        case $w in
            (vpn=[01]) __quor_link_vpn=${w#vpn=} ;;
            (up=[01]) __quor_link_up=${w#up=} ;;
            (if=[[:alnum:]](#c1,12)) __quor_link_if=${w#if=} ;;
            (addr=[0-9](#c1,3).•.•.•) __quor_link_addr=${w#addr=} ;;
        esac
    done
    __quor_link_known=1
}

# Hazard mode is on and this is root or a host that matches one of the patterns.
__quor_hazard_active() {
    emulate -L zsh
    (( __quor_hazard_on )) || return 1
    (( EUID == 0 )) && return 0
    local h p
    for h in ${(L)HOST} ${(L)QUORTERM_HOSTNAME}; do
        for p in $__quor_hazard_pats; do
            [[ $h == ${~${(L)p}} ]] && return 0
        done
    done
    return 1
}

# The branch (or short commit) of the repository around $PWD, in __quor_git. The repository is looked
# up again only after a directory change, HEAD only when it changed.
__quor_git_refresh() {
    emulate -L zsh
    local d line
    if [[ $PWD != $__quor_git_pwd ]]; then
        __quor_git_pwd=$PWD __quor_git_dir='' __quor_git_head='' __quor_git=''
        d=$PWD
        while true; do
            if [[ -d $d/.git ]]; then
                __quor_git_dir=$d/.git
                break
            elif [[ -f $d/.git ]]; then
                # A worktree or submodule: "gitdir: <path>", relative to where the file is.
                line=''
                IFS= read -r line 2>/dev/null <$d/.git
                if [[ $line == 'gitdir: '?* ]]; then
                    line=${line#gitdir: }
                    [[ $line == /* ]] || line=$d/$line
                    __quor_git_dir=$line
                fi
                break
            fi
            [[ $d == / || -z $d ]] && break
            d=${d:h}
        done
    fi
    [[ -n $__quor_git_dir && -f $__quor_git_dir/HEAD ]] || { __quor_git=''; return }
    # git replaces HEAD whole (a new inode). The time alone is not enough: two writes within one clock
    # tick of the file system share it.
    local key=$__quor_git_dir
    if (( ${+builtins[zstat]} )); then
        local -A st
        if zstat -H st -F '%s.%N' -- $__quor_git_dir/HEAD 2>/dev/null; then
            key+=:$st[inode]:$st[size]:$st[mtime]
            [[ $key == $__quor_git_head ]] && return
        fi
    fi
    __quor_git_head=$key
    line=''
    IFS= read -r line 2>/dev/null <$__quor_git_dir/HEAD
    case $line in
        ('ref: refs/heads/'?*) line=${line#ref: refs/heads/} ;;
        ('ref: '?*) line=${line#ref: refs/} ;;
        (*) line=${line[1,7]} ;;
    esac
    line=${line//[[:cntrl:]]/}
    __quor_git=${line[1,40]}
}

# ---- answers nobody read ------------------------------------------------------------------------

# The terminal answers a program's queries (device attributes, cursor position, mode, window and colour
# reports) on the program's input. When the program ends before it reads them, they reach the line
# editor, where they would be typing. They are known by their shape and dropped: a CSI sequence that
# begins with "?", ">" or a digit, an OSC string that begins with a digit, and a DCS string that begins
# as the terminal's do (DECRQSS and XTGETTCAP "0" or "1", XTVERSION ">", DA3 "!"). Keys that begin alike
# (Delete, F5, a modified arrow) are bound in full, and the longer binding wins; a key that no binding
# takes does nothing, as before. Anything else typed stays. Meta-P, which begins like a DCS string, now
# waits KEYTIMEOUT for what might follow.
__quor_drop_answer() {
    emulate -L zsh
    local seq=$KEYS c
    local -i n=0
    if [[ $seq == $'\e['* ]]; then
        # Parameters and intermediates, up to the final byte.
        while (( n++ < 64 )) && read -k 1 -t 1 c; do
            seq+=$c
            [[ $c == [@-~] ]] && return 0
        done
    else
        # An OSC or DCS string, up to BEL or ST.
        while (( n++ < 1024 )) && read -k 1 -t 1 c; do
            seq+=$c
            [[ $c == $'\a' || $seq == *$'\e\\' ]] && return 0
        done
    fi
    # Not a whole sequence after all: what was read after the binding goes back as typed.
    zle -U -- "${seq:$#KEYS}"
}

__quor_answer_keys() {
    emulate -L zsh
    (( ${+builtins[bindkey]} )) || zmodload zsh/zle 2>/dev/null || return
    zle -N __quor_drop_answer
    local map key
    for map in emacs viins vicmd; do
        for key in '^[[?' '^[[>' '^[['{0..9} '^[]'{0..9} '^[P'{0,1,\>,\!}; do
            bindkey -M $map -- $key __quor_drop_answer
        done
    done
}

builtin source "$__quor_dir/quorterm-prompt.zsh"
builtin source "$__quor_dir/quorterm-commands.zsh"

add-zsh-hook precmd __quor_precmd_first
add-zsh-hook precmd __quor_precmd_last
add-zsh-hook preexec __quor_preexec
add-zsh-hook chpwd __quor_chpwd
__quor_hooks_order
__quor_answer_keys
