# QuorTerm: the user's .zlogin, the last start-up file of a login shell (see .zshenv).

if (( ${+functions[__quor_zdotdir_user]} )); then
    __quor_zdotdir_user
    [[ -r $__quor_udir/.zlogin ]] && builtin source "$__quor_udir/.zlogin"
    __quor_zdotdir_shim
    __quor_zdotdir_done
fi
