# The four archives' file names, as updater/archive/Archives.def writes them (the
# one place they are written); sourced, not run. Names each archive by the
# code's name for it (WHICH: Animeinfo, Anime, Graphicinfo, Graphic):
#   archives                 the four WHICH, top down
#   update_file[WHICH]       its file in the update set ("Ainfo.bin")
#   client_file[WHICH]       its client archive's name ("Animeinfo_puk3_2.bin")
#   client_folder            the client archives' folder ("BIN/puk3")
#   client_path WHICH [SEP]  the client archive below the client's root,
#                            levels joined by SEP (default /; \ as Windows
#                            names it)
#   update_files, client_files, client_paths   all four of a side, top down
# Exits the script when the file does not hold four archives and a folder
# in the form the code expects: a test on other names would prove nothing.
archives_def=$(dirname "${BASH_SOURCE[0]}")/../../updater/archive/Archives.def
archives=() update_files=() client_files=() client_paths=() client_levels=()
declare -A update_file=() client_file=()
archives_fail() {
  echo "archives.sh: $archives_def: $1" >&2
  exit 1
}
archives_read() {
  local line rest
  local name='[[:space:]]*"([^"]+)"[[:space:]]*'
  local archive="^ARCHIVE\\([[:space:]]*([A-Za-z]+)[[:space:]]*,$name,$name\\)"
  [ -r "$archives_def" ] || archives_fail "cannot read it"
  while IFS= read -r line; do
    if [[ $line =~ $archive ]]; then
      archives+=("${BASH_REMATCH[1]}")
      update_file[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
      client_file[${BASH_REMATCH[1]}]=${BASH_REMATCH[3]}
    elif [[ $line =~ ^CLIENT_FOLDER\((.*)\) ]]; then
      rest=${BASH_REMATCH[1]}
      while [[ $rest =~ ^$name,?(.*)$ ]]; do
        client_levels+=("${BASH_REMATCH[1]}")
        rest=${BASH_REMATCH[2]}
      done
      [ -z "$rest" ] && [ ${#client_levels[@]} -gt 0 ] ||
        archives_fail "cannot read the line: $line"
    elif [[ $line =~ ^(ARCHIVE|CLIENT_FOLDER) ]]; then
      archives_fail "cannot read the line: $line"
    fi
  done <"$archives_def"
  [ ${#archives[@]} -eq 4 ] ||
    archives_fail "${#archives[@]} archives, not four"
  [ ${#client_levels[@]} -gt 0 ] || archives_fail "no client folder"
}
archives_read
client_path() {  # WHICH [SEP]
  local sep=${2:-/} path= level
  [ -n "${client_file[$1]-}" ] || archives_fail "no archive $1"
  for level in "${client_levels[@]}"; do path+=$level$sep; done
  echo "$path${client_file[$1]}"
}
client_folder=$(IFS=/; echo "${client_levels[*]}")
for which in "${archives[@]}"; do
  update_files+=("${update_file[$which]}")
  client_files+=("${client_file[$which]}")
  client_paths+=("$(client_path "$which")")
done
unset which
