# fish completion for keyswap-batch.

function __keyswap_batch_files --description 'dictionaries first, then worksheets and folders'
    set -l operands 0
    set -l text 0
    set -l skip 0
    for word in (commandline -opc)[2..-1]
        if test $skip = 1
            set skip 0
        else if contains -- $word -o --output-dir -j --jobs -S --suffix --report --exclude-from --include --exclude --exclude-dir --progress --report-format --shard
            set skip 1
        else if test "$word" = --text
            set text 1
        else if not string match -q -- '-*' $word
            set operands (math $operands + 1)
        end
    end
    set -l token (commandline -ct)
    if test $operands -lt 2
        __fish_complete_suffix $token .dic
    else if test $text = 1
        __fish_complete_path $token
    else
        __fish_complete_suffix $token .wsf
    end
end

complete -c keyswap-batch -f -a '(__keyswap_batch_files)'
complete -c keyswap-batch -s o -l output-dir -x -a '(__fish_complete_directories)' -d 'Write each translation under DIR'
complete -c keyswap-batch -s i -l in-place -d 'Replace each input with its translation'
complete -c keyswap-batch -s n -l dry-run -d 'Translate everything, write nothing'
complete -c keyswap-batch -s j -l jobs -x -d 'Translate N files at once'
complete -c keyswap-batch -l text -d 'The inputs are text files'
complete -c keyswap-batch -l keep-case -d 'A replacement takes the case of the text it replaces'
complete -c keyswap-batch -l skip-quoted -d 'Leave text between double quotes as it stands'
complete -c keyswap-batch -s 0 -l null -d 'Names on standard input end with NUL'
complete -c keyswap-batch -s q -l quiet -d 'No summary line'
complete -c keyswap-batch -l progress -x -a 'auto always never' -d 'Show a progress line'
complete -c keyswap-batch -l report -r -F -d 'Write a row per file to FILE'
complete -c keyswap-batch -l report-format -x -a 'tsv jsonl' -d 'The report format'
complete -c keyswap-batch -s u -l update -d 'Pass over files whose output is newer'
complete -c keyswap-batch -l include -x -d 'Take only files that match GLOB'
complete -c keyswap-batch -l exclude -x -d 'Pass over files that match GLOB'
complete -c keyswap-batch -l exclude-dir -x -d 'Walk no folder that matches GLOB'
complete -c keyswap-batch -l exclude-from -r -F -d 'Exclude each GLOB of FILE'
complete -c keyswap-batch -l shard -x -d 'Take only shard K of N (K/N)'
complete -c keyswap-batch -l backup -f -a 'none off numbered t existing nil simple never' -d 'Keep a backup of each file replaced'
complete -c keyswap-batch -s b -d 'Keep a backup of each file replaced'
complete -c keyswap-batch -s S -l suffix -x -d 'The simple backup suffix'
complete -c keyswap-batch -s h -l help -d 'Show the help'
complete -c keyswap-batch -l version -d 'Show the version'
