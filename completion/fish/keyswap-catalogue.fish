# fish completion for keyswap-catalogue.

set -l __keyswap_catalogue_commands compile decode check

function __keyswap_catalogue_files
    set -l words (commandline -opc)
    set -l token (commandline -ct)
    if test "$words[2]" = compile; and test (count $words) -eq 2
        __fish_complete_suffix $token .msg
    else
        __fish_complete_suffix $token .ri
    end
end

complete -c keyswap-catalogue -f
complete -c keyswap-catalogue -n "not __fish_seen_subcommand_from $__keyswap_catalogue_commands" -a compile -d 'Write the catalogue for a message source'
complete -c keyswap-catalogue -n "not __fish_seen_subcommand_from $__keyswap_catalogue_commands" -a decode -d 'Write the message source of a catalogue'
complete -c keyswap-catalogue -n "not __fish_seen_subcommand_from $__keyswap_catalogue_commands" -a check -d 'List the messages a catalogue lacks'
complete -c keyswap-catalogue -n "__fish_seen_subcommand_from $__keyswap_catalogue_commands" -a '(__keyswap_catalogue_files)'
complete -c keyswap-catalogue -l help -d 'Show the help'
complete -c keyswap-catalogue -n "not __fish_seen_subcommand_from $__keyswap_catalogue_commands" -l version -d 'Show the version'
