# fish completion for keyswap-dict.

set -l __keyswap_dict_commands check coverage preview roundtrip extract import export

function __keyswap_dict_files
    set -l words (commandline -opc)
    set -l command $words[2]
    set -l operands 0
    for word in $words[3..-1]
        string match -q -- '-*' $word; or set operands (math $operands + 1)
    end
    set -l token (commandline -ct)
    set -l kind worksheet
    switch $command
        case check
            set kind dictionary
        case import
            test $operands -eq 0; and set kind glossary; or set kind dictionary
        case export
            test $operands -lt 2; and set kind dictionary; or set kind glossary
        case '*'
            test $operands -lt 2; and set kind dictionary
    end
    switch $kind
        case dictionary
            __fish_complete_suffix $token .dic
        case glossary
            __fish_complete_suffix $token .csv
            __fish_complete_suffix $token .tsv
        case worksheet
            __fish_complete_suffix $token .wsf
    end
end

complete -c keyswap-dict -f
complete -c keyswap-dict -n "not __fish_seen_subcommand_from $__keyswap_dict_commands" -a check -d 'Report what makes a translation go wrong'
complete -c keyswap-dict -n "not __fish_seen_subcommand_from $__keyswap_dict_commands" -a coverage -d 'Measure how the dictionaries cover files'
complete -c keyswap-dict -n "not __fish_seen_subcommand_from $__keyswap_dict_commands" -a preview -d 'Show each label a translation would change'
complete -c keyswap-dict -n "not __fish_seen_subcommand_from $__keyswap_dict_commands" -a roundtrip -d 'List labels that do not come back'
complete -c keyswap-dict -n "not __fish_seen_subcommand_from $__keyswap_dict_commands" -a extract -d 'Write the untranslated words as XLIFF or PO'
complete -c keyswap-dict -n "not __fish_seen_subcommand_from $__keyswap_dict_commands" -a import -d 'Write a dictionary pair from a glossary'
complete -c keyswap-dict -n "not __fish_seen_subcommand_from $__keyswap_dict_commands" -a export -d 'Write a dictionary pair as a glossary'
complete -c keyswap-dict -n "__fish_seen_subcommand_from $__keyswap_dict_commands" -a '(__keyswap_dict_files)'
complete -c keyswap-dict -n '__fish_seen_subcommand_from check' -s q -l quiet -d 'Print only the number of findings'
complete -c keyswap-dict -n '__fish_seen_subcommand_from check' -l charset -x -a 850 -d 'The dictionary is for version-4 worksheets'
complete -c keyswap-dict -n '__fish_seen_subcommand_from coverage roundtrip' -l tsv -d 'Tab-separated tables'
complete -c keyswap-dict -n '__fish_seen_subcommand_from coverage' -l html -r -F -d 'Also write the report as a page'
complete -c keyswap-dict -n '__fish_seen_subcommand_from preview' -l color -x -a 'auto always never' -d 'Mark the keywords in colour'
complete -c keyswap-dict -n '__fish_seen_subcommand_from coverage preview extract roundtrip' -l text -d 'Every path names text files'
complete -c keyswap-dict -n '__fish_seen_subcommand_from coverage preview extract roundtrip' -l charset -x -a '850 437 1252 none' -d 'The code page of the dictionaries and texts'
complete -c keyswap-dict -n '__fish_seen_subcommand_from coverage preview roundtrip' -l keep-case -d 'A replacement takes the case it replaces'
complete -c keyswap-dict -n '__fish_seen_subcommand_from coverage preview roundtrip' -l skip-quoted -d 'Leave quoted text as it stands'
complete -c keyswap-dict -n '__fish_seen_subcommand_from import export' -l charset -x -a '850 437 1252 none' -d 'The code page of the dictionaries'
complete -c keyswap-dict -n '__fish_seen_subcommand_from import' -l columns -x -d 'The keyword and replacement columns (N,M)'
complete -c keyswap-dict -n '__fish_seen_subcommand_from import' -l header -d 'The first line is the header'
complete -c keyswap-dict -n '__fish_seen_subcommand_from import' -l no-header -d 'The first line is no header'
complete -c keyswap-dict -n '__fish_seen_subcommand_from extract' -l format -x -a 'xliff po' -d 'The document written'
complete -c keyswap-dict -n '__fish_seen_subcommand_from export' -l format -x -a 'csv tbx' -d 'The glossary written'
complete -c keyswap-dict -n '__fish_seen_subcommand_from export' -l header -x -d 'The header line (FROM,TO)'
complete -c keyswap-dict -n '__fish_seen_subcommand_from import export extract' -l from-lang -x -d 'The language of the keywords'
complete -c keyswap-dict -n '__fish_seen_subcommand_from import export extract' -l to-lang -x -d 'The language of the replacements'
complete -c keyswap-dict -n '__fish_seen_subcommand_from extract' -l output -r -F -d 'The file to write'
complete -c keyswap-dict -n '__fish_seen_subcommand_from coverage' -l fail-under -x -d 'Exit status 1 under this percentage'
complete -c keyswap-dict -n '__fish_seen_subcommand_from coverage' -l fail-if-untranslated -d 'Exit status 1 when a word is left'
complete -c keyswap-dict -l help -d 'Show the help'
complete -c keyswap-dict -n "not __fish_seen_subcommand_from $__keyswap_dict_commands" -l version -d 'Show the version'
