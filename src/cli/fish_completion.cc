// The fish script asks the program itself for candidates on every Tab.
#include <string>

#include "cli/completion.h"

namespace tq::cli {
namespace {

// Placeholders: @VAR@ the program name as a fish variable word, @NAME@ the program name, @CMD@
// the completion request command, @ACTIVE_HELP@ the active-help switch variable, and the
// directive numbers.
constexpr char kFishTemplate[] = R"FISH(
function __@VAR@_debug
    set -l file "$BASH_COMP_DEBUG_FILE"
    if test -n "$file"
        echo "$argv" >> $file
    end
end

function __@VAR@_perform_completion
    __@VAR@_debug "Starting __@VAR@_perform_completion"

    # Extract all args except the last one
    set -l args (commandline -opc)
    # Extract the last arg and escape it in case it is a space
    set -l lastArg (string escape -- (commandline -ct))

    __@VAR@_debug "args: $args"
    __@VAR@_debug "last arg: $lastArg"

    # Disable ActiveHelp which is not supported for fish shell
    set -l requestComp "@ACTIVE_HELP@=0 $args[1] @CMD@ $args[2..-1] $lastArg"

    __@VAR@_debug "Calling $requestComp"
    set -l results (eval $requestComp 2> /dev/null)

    # Some programs may output extra empty lines after the directive.
    # Let's ignore them or else it will break completion.
    for line in $results[-1..1]
        if test (string trim -- $line) = ""
            # Found an empty line, remove it
            set results $results[1..-2]
        else
            # Found non-empty line, we have our proper output
            break
        end
    end

    set -l comps $results[1..-2]
    set -l directiveLine $results[-1]

    # For Fish, when completing a flag with an = (e.g., <program> -n=<TAB>)
    # completions must be prefixed with the flag
    set -l flagPrefix (string match -r -- '-.*=' "$lastArg")

    __@VAR@_debug "Comps: $comps"
    __@VAR@_debug "DirectiveLine: $directiveLine"
    __@VAR@_debug "flagPrefix: $flagPrefix"

    for comp in $comps
        printf "%s%s\n" "$flagPrefix" "$comp"
    end

    printf "%s\n" "$directiveLine"
end

# this function limits calls to __@VAR@_perform_completion, by caching the result behind $__@VAR@_perform_completion_once_result
function __@VAR@_perform_completion_once
    __@VAR@_debug "Starting __@VAR@_perform_completion_once"

    if test -n "$__@VAR@_perform_completion_once_result"
        __@VAR@_debug "Seems like a valid result already exists, skipping __@VAR@_perform_completion"
        return 0
    end

    set --global __@VAR@_perform_completion_once_result (__@VAR@_perform_completion)
    if test -z "$__@VAR@_perform_completion_once_result"
        __@VAR@_debug "No completions, probably due to a failure"
        return 1
    end

    __@VAR@_debug "Performed completions and set __@VAR@_perform_completion_once_result"
    return 0
end

# this function is used to clear the $__@VAR@_perform_completion_once_result variable after completions are run
function __@VAR@_clear_perform_completion_once_result
    __@VAR@_debug ""
    __@VAR@_debug "========= clearing previously set __@VAR@_perform_completion_once_result variable =========="
    set --erase __@VAR@_perform_completion_once_result
    __@VAR@_debug "Successfully erased the variable __@VAR@_perform_completion_once_result"
end

function __@VAR@_requires_order_preservation
    __@VAR@_debug ""
    __@VAR@_debug "========= checking if order preservation is required =========="

    __@VAR@_perform_completion_once
    if test -z "$__@VAR@_perform_completion_once_result"
        __@VAR@_debug "Error determining if order preservation is required"
        return 1
    end

    set -l directive (string sub --start 2 $__@VAR@_perform_completion_once_result[-1])
    __@VAR@_debug "Directive is: $directive"

    set -l shellCompDirectiveKeepOrder @KEEP_ORDER@
    set -l keeporder (math (math --scale 0 $directive / $shellCompDirectiveKeepOrder) % 2)
    __@VAR@_debug "Keeporder is: $keeporder"

    if test $keeporder -ne 0
        __@VAR@_debug "This does require order preservation"
        return 0
    end

    __@VAR@_debug "This doesn't require order preservation"
    return 1
end


# This function does two things:
# - Obtain the completions and store them in the global __@VAR@_comp_results
# - Return false if file completion should be performed
function __@VAR@_prepare_completions
    __@VAR@_debug ""
    __@VAR@_debug "========= starting completion logic =========="

    # Start fresh
    set --erase __@VAR@_comp_results

    __@VAR@_perform_completion_once
    __@VAR@_debug "Completion results: $__@VAR@_perform_completion_once_result"

    if test -z "$__@VAR@_perform_completion_once_result"
        __@VAR@_debug "No completion, probably due to a failure"
        # Might as well do file completion, in case it helps
        return 1
    end

    set -l directive (string sub --start 2 $__@VAR@_perform_completion_once_result[-1])
    set --global __@VAR@_comp_results $__@VAR@_perform_completion_once_result[1..-2]

    __@VAR@_debug "Completions are: $__@VAR@_comp_results"
    __@VAR@_debug "Directive is: $directive"

    set -l shellCompDirectiveError @ERROR@
    set -l shellCompDirectiveNoSpace @NO_SPACE@
    set -l shellCompDirectiveNoFileComp @NO_FILE_COMP@
    set -l shellCompDirectiveFilterFileExt @FILTER_FILE_EXT@
    set -l shellCompDirectiveFilterDirs @FILTER_DIRS@

    if test -z "$directive"
        set directive 0
    end

    set -l compErr (math (math --scale 0 $directive / $shellCompDirectiveError) % 2)
    if test $compErr -eq 1
        __@VAR@_debug "Received error directive: aborting."
        # Might as well do file completion, in case it helps
        return 1
    end

    set -l filefilter (math (math --scale 0 $directive / $shellCompDirectiveFilterFileExt) % 2)
    set -l dirfilter (math (math --scale 0 $directive / $shellCompDirectiveFilterDirs) % 2)
    if test $filefilter -eq 1; or test $dirfilter -eq 1
        __@VAR@_debug "File extension filtering or directory filtering not supported"
        # Do full file completion instead
        return 1
    end

    set -l nospace (math (math --scale 0 $directive / $shellCompDirectiveNoSpace) % 2)
    set -l nofiles (math (math --scale 0 $directive / $shellCompDirectiveNoFileComp) % 2)

    __@VAR@_debug "nospace: $nospace, nofiles: $nofiles"

    # If we want to prevent a space, or if file completion is NOT disabled,
    # we need to count the number of valid completions.
    # To do so, we will filter on prefix as the completions we have received
    # may not already be filtered so as to allow fish to match on different
    # criteria than the prefix.
    if test $nospace -ne 0; or test $nofiles -eq 0
        set -l prefix (commandline -t | string escape --style=regex)
        __@VAR@_debug "prefix: $prefix"

        set -l completions (string match -r -- "^$prefix.*" $__@VAR@_comp_results)
        set --global __@VAR@_comp_results $completions
        __@VAR@_debug "Filtered completions are: $__@VAR@_comp_results"

        # Important not to quote the variable for count to work
        set -l numComps (count $__@VAR@_comp_results)
        __@VAR@_debug "numComps: $numComps"

        if test $numComps -eq 1; and test $nospace -ne 0
            # We must first split on \t to get rid of the descriptions to be
            # able to check what the actual completion will be.
            # We don't need descriptions anyway since there is only a single
            # real completion which the shell will expand immediately.
            set -l split (string split --max 1 \t $__@VAR@_comp_results[1])

            # Fish won't add a space if the completion ends with any
            # of the following characters: @=/:.,
            set -l lastChar (string sub -s -1 -- $split)
            if not string match -r -q "[@=/:.,]" -- "$lastChar"
                # In other cases, to support the "nospace" directive we trick the shell
                # by outputting an extra, longer completion.
                __@VAR@_debug "Adding second completion to perform nospace directive"
                set --global __@VAR@_comp_results $split[1] $split[1].
                __@VAR@_debug "Completions are now: $__@VAR@_comp_results"
            end
        end

        if test $numComps -eq 0; and test $nofiles -eq 0
            # To be consistent with bash and zsh, we only trigger file
            # completion when there are no other completions
            __@VAR@_debug "Requesting file completion"
            return 1
        end
    end

    return 0
end

# Since Fish completions are only loaded once the user triggers them, we trigger them ourselves
# so we can properly delete any completions provided by another script.
# Only do this if the program can be found, or else fish may print some errors; besides,
# the existing completions will only be loaded if the program can be found.
if type -q "@NAME@"
    # The space after the program name is essential to trigger completion for the program
    # and not completion of the program name itself.
    # Also, we use '> /dev/null 2>&1' since '&>' is not supported in older versions of fish.
    complete --do-complete "@NAME@ " > /dev/null 2>&1
end

# Remove any pre-existing completions for the program since we will be handling all of them.
complete -c @NAME@ -e

# this will get called after the two calls below and clear the $__@VAR@_perform_completion_once_result global
complete -c @NAME@ -n '__@VAR@_clear_perform_completion_once_result'
# The call to __@VAR@_prepare_completions will setup __@VAR@_comp_results
# which provides the program's completion choices.
# If this doesn't require order preservation, we don't use the -k flag
complete -c @NAME@ -n 'not __@VAR@_requires_order_preservation && __@VAR@_prepare_completions' -f -a '$__@VAR@_comp_results'
# otherwise we use the -k flag
complete -k -c @NAME@ -n '__@VAR@_requires_order_preservation && __@VAR@_prepare_completions' -f -a '$__@VAR@_comp_results'
)FISH";

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
  return s;
}

}  // namespace

void GenFishCompletion(Command& root, std::ostream& out, bool include_descriptions) {
  const std::string name = root.Name();
  // Fish variable names may not hold '-' or ':'.
  std::string var = name;
  for (char& c : var) {
    if (c == '-' || c == ':') c = '_';
  }
  std::string active_help = name + "_ACTIVE_HELP";
  for (char& c : active_help) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    if (c == '-') c = '_';
  }
  std::string header = "# fish completion for " + name;
  if (name.size() < 36) header.append(36 - name.size(), ' ');
  header += " -*- shell-script -*-\n";

  std::string script = kFishTemplate;
  script = ReplaceAll(script, "@VAR@", var);
  script = ReplaceAll(script, "@NAME@", name);
  script = ReplaceAll(script, "@CMD@",
                      include_descriptions ? kShellCompRequestCmd : kShellCompNoDescRequestCmd);
  script = ReplaceAll(script, "@ACTIVE_HELP@", active_help);
  script = ReplaceAll(script, "@ERROR@", std::to_string(kShellCompDirectiveError));
  script = ReplaceAll(script, "@NO_SPACE@", std::to_string(kShellCompDirectiveNoSpace));
  script = ReplaceAll(script, "@NO_FILE_COMP@", std::to_string(kShellCompDirectiveNoFileComp));
  script =
      ReplaceAll(script, "@FILTER_FILE_EXT@", std::to_string(kShellCompDirectiveFilterFileExt));
  script = ReplaceAll(script, "@FILTER_DIRS@", std::to_string(kShellCompDirectiveFilterDirs));
  script = ReplaceAll(script, "@KEEP_ORDER@", std::to_string(kShellCompDirectiveKeepOrder));
  out << header << script;
}

}  // namespace tq::cli
