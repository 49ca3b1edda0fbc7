# bash completion for markora: commands, types, fields and enumerators, as the tool itself
# lists them (markora names --complete), so that what it learns completes by itself. Where it
# offers nothing, such as a FILE, bash completes file names.
_markora() {
  local IFS=$'\n'
  local candidates
  candidates=$("${COMP_WORDS[0]}" names --complete "${COMP_WORDS[@]:1:COMP_CWORD}" 2>/dev/null)
  COMPREPLY=(${candidates//$'\r'/})
}
complete -o bashdefault -o default -F _markora markora
