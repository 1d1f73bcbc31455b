# zsh -f zsh_completes.zsh FUNCTIONS_DIR OUT_FILE LINE
# Starts an interactive zsh in a pseudo-terminal with the completion
# functions of FUNCTIONS_DIR, types LINE and a tab, and appends to OUT_FILE
# one line for each match the completion adds. Every match passes through
# compadd, so a compadd that records them and then adds them as asked
# sees exactly what zsh would offer.
zmodload zsh/zpty || exit 2
local dir=$1 out=$2 typed=$3
zpty shell zsh -f -i
zpty -w shell "PROMPT='' RPROMPT=''; fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "compadd () { local -a hits; builtin compadd -O hits \"\$@\"; print -rl -- \$hits >> ${(q)out}; builtin compadd \"\$@\" }"
# zle reads the tab before the line that follows, so the completion is done
# once that line's output comes back.
zpty -w shell "$typed"$'\t'
zpty -w shell $'\C-u'"print -r '<''done>'"
local line
while zpty -r shell line; do [[ $line == *'<done>'* ]] && break; done
zpty -d shell
