# QuorTerm: the user's .zprofile (login shells only; see .zshenv for how these files work together).

if (( ${+functions[__quor_zdotdir_user]} )); then
    __quor_zdotdir_user
    [[ -r $__quor_udir/.zprofile ]] && builtin source "$__quor_udir/.zprofile"
    __quor_zdotdir_shim
    [[ -o rcs ]] || __quor_zdotdir_done
fi
