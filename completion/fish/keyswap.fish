# fish completion for keyswap: a worksheet (or -TEXTFILE), the output, then
# the two dictionaries.

function __keyswap_files
    set -l operands (count (commandline -opc))
    set -l token (commandline -ct)
    switch $operands
        case 1
            __fish_complete_suffix $token .wsf
        case 2
            __fish_complete_path $token
        case 3 4
            __fish_complete_suffix $token .dic
    end
end

complete -c keyswap -f -a '(__keyswap_files)'
complete -c keyswap -l help -d 'Show the help'
complete -c keyswap -l version -d 'Show the version'
