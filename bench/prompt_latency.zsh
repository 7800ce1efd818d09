#!/usr/bin/zsh -f
# How long the zsh integration takes to draw a prompt.
#
#   zsh bench/prompt_latency.zsh [iterations]
#
# 1. Hook cost, per layout: the integration's precmd hooks plus the expansion of the prompt they set,
#    in this shell, timed with $EPOCHREALTIME (the part the integration adds to every prompt).
# 2. End to end: an interactive login shell with the integration on a pty (zsh/zpty); the time from
#    Return on an empty line until the line editor takes keys again (its bracketed-paste switch, after
#    the prompt), next to the same login shell without the integration, with a plain prompt and with a
#    static copy of one of our prompts (what drawing it costs zsh, and zpty reading it back, by itself).
# Target: under 5 ms per prompt, and no process started for it.

emulate -L zsh
zmodload zsh/datetime zsh/zpty zsh/mathfunc || exit 1

integer runs=${1:-500}
local here=${${(%):-%x}:a:h}
local shim=$here/../resources/zsh
[[ -r $shim/quorterm-integration.zsh ]] || { print -u2 "prompt_latency: no integration at $shim"; exit 1 }

local tmp=$(mktemp -d /tmp/quor-prompt-bench.XXXXXX)
trap "rm -rf ${(q)tmp}" EXIT
local state=$tmp/state home=$tmp/home
mkdir -p $state $home/.git
print -r -- 'ref: refs/heads/main' >$home/.git/HEAD
print -rn -- a >$state/prompt-style
print -rn -- 'neon-tokyo a #00F0FF #FF2BD6 #39FF14 #FF3355 #026B78 ❯ #F5D90A #04080F' >$state/prompt-theme
print -r -- $'off\n*prod*,*prd*,*live*' >$state/prompt-hazard
print -rn -- 3 >$state/pulse-bars
print -r -- 'vpn=0 if=en0 up=1 addr=192.•.•.•' >$state/net-links

# Mean, median and 95th percentile, in milliseconds, of a list of microseconds.
stats() {
    local -a v=( ${(n)@} )
    integer sum=0 x
    for x in $v; do (( sum += x )); done
    printf '%7.3f %7.3f %7.3f' $(( sum / 1000.0 / $#v )) $(( v[($#v + 1) / 2] / 1000.0 )) \
        $(( v[int(ceil($#v * 0.95))] / 1000.0 ))
}

# ---- 1. hook cost ----
print "hook cost per prompt, ms ($runs prompts per layout)"
print "layout       mean  median     p95"
(
    export QUORTERM_STATE_DIR=$state QUORTERM_TOKEN=BENCH QUORTERM_PROMPT=neon-tokyo QUORTERM_HOSTNAME=bench
    export HOME=$home
    cd $home
    source $shim/quorterm-integration.zsh >/dev/null
    local style
    local -a all times
    for style in builtin {a..s}; do
        print -rn -- $style >$state/prompt-style
        __quor_state_seen=''
        times=()
        repeat $runs; do
            local -F t0=$EPOCHREALTIME
            __quor_ran=1
            __quor_precmd_first >/dev/null
            __quor_precmd_last >/dev/null
            : ${(%)PROMPT}${(%)RPROMPT}
            times+=$(( int((EPOCHREALTIME - t0) * 1e6) ))
        done
        all+=($times)
        printf '%-8s %s\n' $style "$(stats $times)"
    done
    printf '%-8s %s\n' all "$(stats $all)"
)

# ---- 2. end to end ----
# roundtrip NAME COMMAND...: Return to the next prompt, over runs/5 prompts of the shell COMMAND starts.
roundtrip() {
    local name=$1; shift
    local out ready='*'$'\e''\[\?2004h'
    zpty -b $name "$@"
    zpty -r -m $name out $ready || return 1       # the first prompt
    local -a times
    repeat $(( runs / 5 )); do
        local -F t0=$EPOCHREALTIME
        zpty -w -n $name $'\r'
        zpty -r -m $name out $ready || break
        times+=$(( int((EPOCHREALTIME - t0) * 1e6) ))
    done
    zpty -d $name
    print -r -- "$(stats $times)"
}

print
print "Return to next prompt, end to end, ms ($(( runs / 5 )) prompts)"
print "shell                   mean  median     p95"
local -a envs=(env -i TERM=xterm-256color LANG=C.UTF-8 HOME=$home USER=bench PATH=$PATH)
mkdir -p $tmp/plain $tmp/static
print -r -- 'PROMPT="%n@%m %~ %# "' >$tmp/plain/.zshrc
printf '%-19s %s\n' 'plain prompt' "$(roundtrip plain $envs ZDOTDIR=$tmp/plain zsh -l -i)"
# What drawing a long colour prompt costs by itself (and reading it back here, byte by byte): layout a
# as it comes out of the integration, set once, without any hook.
(
    export QUORTERM_STATE_DIR=$state QUORTERM_PROMPT=neon-tokyo QUORTERM_HOSTNAME=bench HOME=$home
    print -rn -- a >$state/prompt-style
    source $shim/quorterm-integration.zsh >/dev/null
    __quor_precmd_last >/dev/null
    print -r -- "PROMPT=${(q)PROMPT}" >$tmp/static/.zshrc
)
printf '%-19s %s\n' 'layout a, static' "$(roundtrip static $envs ZDOTDIR=$tmp/static zsh -l -i)"
local style
for style in a h m s; do
    print -rn -- $style >$state/prompt-style
    printf '%-19s %s\n' "integration, $style" \
        "$(roundtrip q$style $envs ZDOTDIR=$shim QUORTERM_ORIG_ZDOTDIR=$home QUORTERM_ZDOTDIR=$shim \
            QUORTERM_SHIM_DEPTH=0 QUORTERM_TOKEN=BENCH QUORTERM_STATE_DIR=$state QUORTERM_HOSTNAME=bench \
            QUORTERM_PROMPT=neon-tokyo QUORTERM_PROMPT_STYLE=$style QUORTERM_NERD=0 QUORTERM_SSH_SHARE=0 \
            zsh -l -i)"
done
