# QuorTerm: the user's .zshrc, then the integration (interactive shells only; see .zshenv).
#
# The integration loads after the user's .zshrc so that its hooks come after those of prompt frameworks
# and plugins.

if (( ${+functions[__quor_zdotdir_user]} )); then
    __quor_zdotdir_user
    [[ -r $__quor_udir/.zshrc ]] && builtin source "$__quor_udir/.zshrc"
    __quor_zdotdir_shim
    # Read with zsh's own options and without the user's aliases, which would otherwise rewrite our
    # function bodies as they are parsed (an alias for ssh, print or read, say).
    () {
        emulate -L zsh
        setopt no_aliases
        [[ -r $__quor_shim/quorterm-integration.zsh ]] && builtin source "$__quor_shim/quorterm-integration.zsh"
    }
    # A login shell still reads .zlogin, which restores ZDOTDIR; any other shell is done here.
    [[ -o login && -o rcs ]] || __quor_zdotdir_done
fi
