# fish completion for vantu-cli: its commands, their options and the values those take.

set -l commands model recognise capture document render captures clean settings
set -l formats plain rich markdown visual
set -l keys captureShortcut collectShortcut defaultFormat retentionDays launchAtLogin cleaners \
    recognitionLanguages lastRegion lastAutoCopy onboarded

complete -c vantu-cli -f
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -l help -d 'print the commands'
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -l version -d 'print the version'
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -a model -d 'the on-device model'
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -a recognise -d 'recognise the lines of an image'
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -a capture -d 'structure an image file as a capture'
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -a document -d 'read and structure a document file'
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -a render -d 'print a tree_json file in a format'
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -a captures -d 'the timeline'
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -a clean -d 'clean a capture or a tree_json file'
complete -c vantu-cli -n "not __fish_seen_subcommand_from $commands" -a settings -d 'read and change settings'

complete -c vantu-cli -n "__fish_seen_subcommand_from model; and not __fish_seen_subcommand_from status download" -a 'status download'
complete -c vantu-cli -n "__fish_seen_subcommand_from captures; and not __fish_seen_subcommand_from list show pin unpin delete purge" -a 'list show pin unpin delete purge'
complete -c vantu-cli -n "__fish_seen_subcommand_from settings; and not __fish_seen_subcommand_from get set languages" -a 'get set languages'
complete -c vantu-cli -n "__fish_seen_subcommand_from settings; and __fish_seen_subcommand_from get set" -a "$keys"

complete -c vantu-cli -n "__fish_seen_subcommand_from recognise capture document render clean" -F
complete -c vantu-cli -n "__fish_seen_subcommand_from capture document render clean show" -l format -x -a "$formats" -d 'output format'
complete -c vantu-cli -n "__fish_seen_subcommand_from capture document clean list" -l json -d 'print JSON'
complete -c vantu-cli -n "__fish_seen_subcommand_from capture document" -l no-save -d 'do not save it'
complete -c vantu-cli -n "__fish_seen_subcommand_from capture document" -l clean -x -d 'clean with these cleaners (comma-separated)' -a 'secrets personal company tone reword'
complete -c vantu-cli -n "__fish_seen_subcommand_from document" -l pages -d 'print what the reader gives, unstructured'
complete -c vantu-cli -n "__fish_seen_subcommand_from clean" -l cleaners -x -d 'cleaners to apply (comma-separated)' -a 'secrets personal company tone reword'
complete -c vantu-cli -n "__fish_seen_subcommand_from list" -l search -x -d 'words every capture must hold'
complete -c vantu-cli -n "__fish_seen_subcommand_from list" -l pinned -d 'pinned captures only'
complete -c vantu-cli -n "__fish_seen_subcommand_from list" -l limit -x -d 'at most this many'
complete -c vantu-cli -n "__fish_seen_subcommand_from show" -l version -x -a 'cleaned original' -d 'which version'
