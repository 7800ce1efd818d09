# QuorTerm's native prompt: 20 layouts, coloured by the theme's "prompt-theme" state file.
#
# __quor_prompt_build gathers the pieces of one prompt into locals (colours, user, host, branch,
# status...), which the layout functions see through zsh's dynamic scoping, and calls
# __quor_layout_<raw value>; the layout sets ps1 (and rps1 when it draws on the right). Text that
# comes from outside (names, the branch, the prompt character) is escaped first (__quor_lit), so it
# is shown as it is and never read as a prompt escape.

# Glyphs that a Nerd Font draws better.
if [[ $QUORTERM_NERD == 1 ]]; then
    typeset -g __quor_g_branch=$'\ue0a0' __quor_g_sep=$'\ue0b0'
else
    typeset -g __quor_g_branch='⎇' __quor_g_sep='▌'
fi

# $1 made safe to put into a prompt, in REPLY.
__quor_lit() {
    emulate -L zsh
    local t=${1//[[:cntrl:]]/}
    t=${t//\%/%%}
    (( __quor_opt_bang )) && t=${t//\!/!!}
    REPLY=$t
}

# The layout to draw: the chosen one, or the theme's when the choice is "auto".
__quor_style() {
    emulate -L zsh
    local s
    for s in $__quor_style_file $__quor_theme_style $QUORTERM_PROMPT_STYLE builtin; do
        if [[ -n $s && -n ${__quor_style_title[$s]-} ]]; then
            REPLY=$s
            return
        fi
    done
}

__quor_prompt_build() {
    emulate -L zsh
    local -i st=$__quor_status hazard=$__quor_hazard
    local style=$__quor_layout
    # Root and production hosts get the hazard layout whatever the style.
    (( hazard )) && style=j

    local P="%F{$__quor_c[path]}" G="%F{$__quor_c[git]}" O="%F{$__quor_c[ok]}" X="%F{$__quor_c[fail]}"
    local M="%F{$__quor_c[muted]}" W="%F{$__quor_c[warning]}"
    local S=$O
    (( st )) && S=$X

    # Raw texts for measuring; escaped ones for showing.
    __quor_git_refresh
    local user_raw=${USER:-$USERNAME} host_raw=${QUORTERM_HOSTNAME:-$HOST} git_raw=$__quor_git
    # __quor_lit on all four at once, without four calls.
    local -a lit=("$user_raw" "$host_raw" "$git_raw" "$__quor_char")
    lit=("${(@)lit//[[:cntrl:]]/}")
    lit=("${(@)lit//\%/%%}")
    (( __quor_opt_bang )) && lit=("${(@)lit//\!/!!}")
    local user=$lit[1] host=$lit[2] git=$lit[3] ch=$lit[4]
    local br=$__quor_g_branch dur=$__quor_duration
    local ps1='' rps1=''

    __quor_layout_$style

    typeset -g __quor_ps1=$ps1 __quor_rps1=$rps1
    if (( __quor_opt_subst )); then
        # With PROMPT_SUBST the prompt is expanded once more: hand it over by reference so that a
        # "$(...)" in a directory or branch name stays text.
        PROMPT=$__quor_mark_a'${__quor_ps1}'$__quor_mark_b
        RPROMPT='${__quor_rps1}'
    else
        PROMPT=$__quor_mark_a$ps1$__quor_mark_b
        RPROMPT=$rps1
    fi
}

# The user's own prompt with the marks around it; a prompt framework may have rebuilt it meanwhile.
__quor_prompt_mark_user() {
    emulate -L zsh
    local p=${PROMPT//$__quor_mark_a}
    p=${p//$__quor_mark_b}
    PROMPT=$__quor_mark_a$p$__quor_mark_b
}

# ---- the layouts ---------------------------------------------------------------------------------

# Neon Basic: user@host ~/src ⎇ main ❯
__quor_layout_builtin() {
    ps1="${M}$user@$host%f ${P}%~%f"
    [[ -n $git ]] && ps1+=" ${G}$br $git%f"
    ps1+=" ${S}$ch%f "
}

# Neural Link: a two-line trace of linked nodes.
__quor_layout_a() {
    ps1="${M}╭─⟨${P}$user@$host${M}⟩─⟨${P}%~${M}⟩"
    [[ -n $git ]] && ps1+="─⟨${G}$br $git${M}⟩"
    ps1+=$'%f\n'"${M}╰─${S}$ch%f "
}

# Glitch: torn shades around the path, an error tag when the last command failed.
__quor_layout_b() {
    ps1="${P}▓▒░ %~ ░▒▓%f"
    [[ -n $git ]] && ps1+=" ${G}⌁$git%f"
    (( st )) && ps1+=" ${X}▚ERR:$st▞%f"
    ps1+=" ${S}▚▞$ch%f "
}

# Corp Terminal: CORP//USER@HOST [~/src] {main} RC=0
__quor_layout_c() {
    ps1="${W}CORP//%f${P}${(U)user}@${(U)host}%f ${M}[%f${P}%~%f${M}]%f"
    [[ -n $git ]] && ps1+=" $M{%f${G}$git%f${M}}%f"
    ps1+=" ${S}RC=$st%f ${S}$ch%f "
}

# Minimal Neon: the folder and the prompt character.
__quor_layout_d() {
    ps1="${P}%1~%f ${S}$ch%f "
}

# Netrunner Deck: the deck, its ICE (the last status), the path and the branch.
__quor_layout_e() {
    ps1="${M}⟦${P}DECK·$host${M}⟧⟦"
    if (( st )); then
        ps1+="${X}ICE BREACH $st"
    else
        ps1+="${O}ICE OK"
    fi
    ps1+="${M}⟧⟦${P}%~${M}⟧"
    [[ -n $git ]] && ps1+="⟦${G}$br $git${M}⟧"
    ps1+=$'%f\n'"${S}$ch%f "
}

# Router CLI: host(config-branch):path# at the privileged prompt, and the error line a router prints.
__quor_layout_f() {
    ps1=''
    (( st )) && ps1="${X}%% Command failed: exit $st%f"$'\n'
    ps1+="${P}$host%f"
    [[ -n $git ]] && ps1+="${M}(${G}config-$git${M})%f"
    ps1+="${M}:%f${P}%~%f${S}#%f "
}

# Mainframe 3270: a READY (or ABEND) status line with upper-case fields, then the ===> input field.
__quor_layout_g() {
    local rc
    printf -v rc '%04d' $st
    if (( st )); then
        ps1="${X}ABEND%f"
    else
        ps1="${O}READY%f"
    fi
    ps1+="  ${M}USER=%f${P}${(U)user}%f  ${M}HOST=%f${P}${(U)host}%f  ${M}DIR=%f${P}%~%f"
    [[ -n $git ]] && ps1+="  ${M}BR=%f${G}${(U)git}%f"
    ps1+="  ${M}RC=%f${S}$rc%f"$'\n'"${S}===>%f "
}

# Signal Bars: four bars from "pulse-bars", lit up to the signal and coloured by it; red when there is no
# signal at all, dots when it is unknown.
__quor_layout_h() {
    local bars='' lvl
    local -a g=(▂ ▄ ▆ █)
    local -i n i
    if [[ -n $__quor_bars ]]; then
        n=$__quor_bars
        case $n in
            (4|3) lvl=${O} ;;
            (2) lvl=${W} ;;
            (*) lvl=${X} ;;
        esac
        for (( i = 1; i <= 4; i++ )); do
            if (( i <= n )); then
                bars+="$lvl$g[i]"
            elif (( n == 0 )); then
                bars+="${X}▁"
            else
                bars+="${M}▁"
            fi
        done
    else
        bars="${M}····"
    fi
    ps1="$bars%f ${P}%~%f"
    [[ -n $git ]] && ps1+=" ${G}$br $git%f"
    ps1+=" ${S}$ch%f "
}

# Kanji Rain: rain (雨), branch (枝), success (成) or defeat (敗).
__quor_layout_i() {
    ps1="${M}ﾊ${P}雨${M}ﾐ%f ${P}%~%f"
    [[ -n $git ]] && ps1+=" ${M}枝 %f${G}$git%f"
    if (( st )); then
        ps1+=" ${X}敗$st%f"
    else
        ps1+=" ${O}成%f"
    fi
    ps1+=" ${S}$ch%f "
}

# Hazard Mode: warning stripes, amber; red and bold on root or a production host.
__quor_layout_j() {
    local H=${W}
    (( hazard )) && H="%B${X}"
    ps1="${H}▚▚ HAZARD ▚▚ $user@$host%b%f ${P}%~%f"
    [[ -n $git ]] && ps1+=" ${G}$br $git%f"
    ps1+=" ${S}$ch%f "
}

# Holo Card: user, host, path and branch on a card, the prompt at its lower corner.
__quor_layout_k() {
    local dir_raw=${(%):-%~} dir
    local body="◈ $user_raw@$host_raw  $dir_raw"
    [[ -n $git_raw ]] && body+="  $br $git_raw"
    local -i w=${(m)#body}
    local rule=${(l:w+2::─:)}
    __quor_lit $dir_raw; dir=$REPLY
    ps1="${M}╭$rule╮"$'\n'"│ ${P}◈ $user@$host  $dir"
    [[ -n $git ]] && ps1+="  ${G}$br $git"
    ps1+=" ${M}│"$'\n'"╰─${S}$ch%f "
}

# Twin Rail: the path on the left rail, branch and status on the right one.
__quor_layout_l() {
    ps1="${M}╞═%f ${P}%~%f ${M}═╡%f ${S}$ch%f "
    rps1="${M}╞═%f"
    [[ -n $git ]] && rps1+=" ${G}$br $git%f ${M}│%f"
    if (( st )); then
        rps1+=" ${X}✗ $st%f"
    else
        rps1+=" ${O}✓%f"
    fi
    rps1+=" ${M}═╡%f"
}

# Uplink HUD: link light, interface and masked address from "net-links", and the VPN light.
__quor_layout_m() {
    local hud
    if (( __quor_link_known )); then
        hud="${M}⟦UPLINK ${P}$__quor_link_if "
        if (( __quor_link_up )); then
            hud+="${O}●"
        else
            hud+="${X}○ DOWN"
        fi
        [[ -n $__quor_link_addr ]] && hud+=" ${P}$__quor_link_addr"
        hud+=" ${M}· VPN "
        if (( __quor_link_vpn )); then
            hud+="${O}●"
        else
            hud+="${M}○"
        fi
        hud+="${M}⟧%f"
    else
        hud="${M}⟦UPLINK ?⟧%f"
    fi
    ps1="$hud ${P}%~%f"
    [[ -n $git ]] && ps1+=" ${G}$br $git%f"
    ps1+=" ${S}$ch%f "
}

# Exit Siren: calm after success; a red siren with the status (and the signal) after a failure.
__quor_layout_n() {
    if (( st )); then
        local sig=''
        (( st > 128 && st - 127 <= $#signals )) && sig=" SIG$signals[st-127]"
        ps1="${X}%B◢◤ EXIT $st$sig ◥◣%b%f"
    else
        ps1="${O}◆%f"
    fi
    ps1+=" ${P}%~%f"
    [[ -n $git ]] && ps1+=" ${G}$br $git%f"
    ps1+=" ${S}$ch%f "
}

# Packet Hop: the link light and masked address, then the path hop by hop.
__quor_layout_o() {
    local dir_raw=${(%):-%~} h
    local -a hops=( ${(s:/:)dir_raw} )
    [[ $dir_raw == /* ]] && hops=( / $hops )
    (( $#hops > 4 )) && hops=( … ${hops[-3,-1]} )
    if (( __quor_link_known )); then
        if (( __quor_link_up )); then
            ps1="${O}●"
        else
            ps1="${X}○"
        fi
        ps1+=" ${P}${__quor_link_addr:-$__quor_link_if}%f"
    else
        ps1="${M}○ ?%f"
    fi
    for h in $hops; do
        __quor_lit $h
        ps1+=" ${M}⇢%f ${P}$REPLY%f"
    done
    [[ -n $git ]] && ps1+=" ${G}$br $git%f"
    ps1+=" ${S}$ch%f "
}

# Chrono Strip: the time, how long the last command took, the path.
__quor_layout_p() {
    ps1="${M}◷%f ${P}%D{%H:%M:%S}%f ${M}┃%f ${G}Δ ${dur:---}%f ${M}┃%f ${P}%~%f ${S}$ch%f "
}

# Black Box: a flight recorder line: event number, status, duration, path.
__quor_layout_q() {
    ps1="${X}■%f${M}REC #%f${P}%h%f ${M}│%f ${S}rc=$st%f ${M}│ t=%f${G}${dur:--}%f ${M}│%f ${P}%~%f ${S}$ch%f "
}

# Datastream Tags: every piece as a tag, the prompt on its own line.
__quor_layout_r() {
    ps1="${M}[usr:${P}$user${M}][host:${P}$host${M}][dir:${P}%~${M}]"
    [[ -n $git ]] && ps1+="[git:${G}$git${M}]"
    ps1+="[rc:${S}$st${M}]%f"$'\n'"${S}$ch%f "
}

# Synth Banner: a coloured band of user@host, path and branch (or status).
__quor_layout_s() {
    local p=$__quor_c[path] g=$__quor_c[git] b=$__quor_c[bg] s=$__quor_c[ok] sep=$__quor_g_sep
    (( st )) && s=$__quor_c[fail]
    ps1="%K{$p}%F{$b} ♪ $user@$host %F{$p}%K{$g}$sep%F{$b} %~ %F{$g}%K{$s}$sep%F{$b} "
    if [[ -n $git ]]; then
        ps1+="$br $git "
    elif (( st )); then
        ps1+="✗ $st "
    else
        ps1+="✓ "
    fi
    ps1+="%k%F{$s}$sep%f"$'\n'"${S}$ch%f "
}
