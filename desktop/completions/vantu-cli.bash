# bash completion for vantu-cli: its commands, their options and the values those take.

_vantu_cli() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  local formats="plain rich markdown visual"
  local cleaners="secrets personal company tone reword"
  local keys="captureShortcut collectShortcut defaultFormat retentionDays launchAtLogin cleaners
    recognitionLanguages lastRegion lastAutoCopy onboarded"

  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "model recognise capture document render captures clean
      settings --help --version" -- "$cur")
    return
  fi

  local command=${COMP_WORDS[1]}
  case $command in
    model | captures | settings)
      if ((COMP_CWORD == 2)); then
        local words
        case $command in
          model) words="status download" ;;
          captures) words="list show pin unpin delete purge" ;;
          settings) words="get set languages" ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
        return
      fi
      command="$command ${COMP_WORDS[2]}"
      ;;
  esac

  case $prev in
    --format)
      mapfile -t COMPREPLY < <(compgen -W "$formats" -- "$cur")
      return
      ;;
    --clean | --cleaners)
      # A comma-separated list: complete the name after the last comma.
      local done=${cur%"${cur##*,}"}
      mapfile -t COMPREPLY < <(compgen -P "$done" -W "$cleaners" -- "${cur##*,}")
      compopt -o nospace 2>/dev/null
      return
      ;;
    --version)
      if [[ $command == "captures show" ]]; then
        mapfile -t COMPREPLY < <(compgen -W "cleaned original" -- "$cur")
        return
      fi
      ;;
    --search | --limit) return ;;
  esac

  local options
  case $command in
    recognise) options="" ;;
    capture) options="--format --json --no-save --clean" ;;
    document) options="--format --json --no-save --clean --pages" ;;
    render) options="--format" ;;
    clean) options="--cleaners --format --json" ;;
    "captures list") options="--search --pinned --limit --json" ;;
    "captures show") options="--format --version" ;;
    "settings get" | "settings set")
      if [[ $prev == get || $prev == set ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$keys" -- "$cur")
      fi
      return
      ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  case $command in
    recognise | capture | document | render | clean)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      compopt -o filenames 2>/dev/null
      ;;
  esac
}

complete -F _vantu_cli vantu-cli
