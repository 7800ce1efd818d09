# QuorTerm: zsh reads this folder's start-up files because the terminal pointed ZDOTDIR here.
#
# Each of the four files (.zshenv, .zprofile, .zshrc, .zlogin) runs the user's file of the same name from
# their own folder (QUORTERM_ORIG_ZDOTDIR, else HOME). zsh itself decides which files it reads (.zprofile
# and .zlogin for login shells, .zshrc for interactive ones), so the user's files run exactly when they
# would without us, in zsh's order. While a user file runs, ZDOTDIR is the user's again; between files it
# points here so that zsh finds our next one. The last file zsh reads restores the user's ZDOTDIR for
# good: the session and every shell started from it see the user's own setup and never load the
# integration twice. Nothing here writes to the user's files.
#
# User files are sourced at top level, never from inside a function, where their typeset and local
# declarations would vanish on return. The helpers are removed again by the last file.

typeset -g __quor_shim=${${(%):-%x}:a:h}
typeset -g __quor_udir=${QUORTERM_ORIG_ZDOTDIR:-$HOME}
# An original folder that is this one would make us load ourselves.
[[ -z $__quor_udir || ${__quor_udir:a} == $__quor_shim ]] && __quor_udir=$HOME

# ZDOTDIR as the user has it: their folder, or unset when that is just their home.
__quor_zdotdir_user() {
    emulate -L zsh
    if [[ $__quor_udir == $HOME ]]; then
        unset ZDOTDIR
    else
        export ZDOTDIR=$__quor_udir
    fi
}

# Back to this folder for zsh's next file. A user file that moved ZDOTDIR moves the user's folder with
# it, as it would have moved zsh's own search.
__quor_zdotdir_shim() {
    emulate -L zsh
    local now=${ZDOTDIR:-$HOME}
    [[ ${now:a} != $__quor_shim ]] && __quor_udir=$now
    export ZDOTDIR=$__quor_shim
}

# After the last start-up file: the user's ZDOTDIR for good, and no trace of the helpers.
__quor_zdotdir_done() {
    __quor_zdotdir_user
    unset __quor_shim __quor_udir
    unfunction __quor_zdotdir_user __quor_zdotdir_shim __quor_zdotdir_done
}

if [[ $QUORTERM_SHIM_DEPTH == <1-> ]]; then
    # Started from a shell that already runs the integration: be the user's plain zsh. With ZDOTDIR
    # restored here, zsh reads the user's remaining files from their own folder by itself.
    __quor_zdotdir_user
    unset __quor_shim __quor_udir
    unfunction __quor_zdotdir_user __quor_zdotdir_shim __quor_zdotdir_done
    [[ -r ${ZDOTDIR:-$HOME}/.zshenv ]] && builtin source "${ZDOTDIR:-$HOME}/.zshenv"
    return 0
fi

__quor_zdotdir_user
[[ -r $__quor_udir/.zshenv ]] && builtin source "$__quor_udir/.zshenv"
__quor_zdotdir_shim

# No further file follows for a plain `zsh -c`, or when the user's .zshenv turned start-up files off.
if [[ ! -o rcs ]] || [[ ! -o interactive && ! -o login ]]; then
    __quor_zdotdir_done
fi
