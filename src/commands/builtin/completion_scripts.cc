#include "commands/builtin/completion_scripts.h"

#include <algorithm>
#include <set>

#include "framework/clierrors.h"
#include "lib/gofmt/sprintf.h"

namespace tq::commands::builtin {
namespace {

using lib::errors::Error;

// Global flags whose next word is their value; the bash driver skips that word.
constexpr const char* kValueFlags[] = {
    "config",
    "config-path",
    "feature-flag",
    "format",
    "iam-sidecar-endpoint",
    "iam-sidecar-service-account-id",
    "impersonate-service-account-id",
    "instance-metadata-endpoint",
    "pager",
    "profile",
    "query",
    "referrer-id",
    "region",
    "retry",
    "syntax",
    "timeout",
    "token",
    "trace-id",
    "trace-log",
    "update-source",
};

struct Entry {
  std::string path;
  std::vector<std::string> subs;
  std::vector<std::string> flags;  // bash: the delta over the parent; zsh: all flags
};

// Single-quoted for the shell.
std::string Quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

std::string QuoteWords(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& w : words) {
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  return Quote(joined);
}

std::vector<cli::Command*> VisibleChildren(cli::Command& cmd) {
  std::vector<cli::Command*> children;
  for (const auto& child : cmd.Commands()) {
    if (child->spec().hidden || child->Name() == "help") continue;
    children.push_back(child.get());
  }
  return children;
}

// Depth first, parent before children; an alias repeats its command's subtree under its own
// path. `delta` selects the bash form of the flags.
class Walker {
 public:
  explicit Walker(bool delta) : delta_(delta) {}

  void Walk(cli::Command& cmd, const std::string& path,
            const std::vector<std::string>& parent_flags) {
    if (!seen_.insert(path).second) return;
    std::vector<cli::Command*> children = VisibleChildren(cmd);

    std::vector<std::string> subs;
    std::set<std::string> have;
    for (cli::Command* child : children) {
      if (have.insert(child->Name()).second) subs.push_back(child->Name());
      for (const std::string& alias : child->spec().aliases) {
        if (have.insert(alias).second) subs.push_back(alias);
      }
    }
    std::sort(subs.begin(), subs.end());

    std::vector<std::string> flags = CollectFlags(cmd);
    Entry entry{path, std::move(subs), {}};
    if (delta_) {
      std::set<std::string> inherited(parent_flags.begin(), parent_flags.end());
      for (const std::string& f : flags) {
        if (!inherited.count(f)) entry.flags.push_back(f);
      }
    } else {
      entry.flags = flags;
    }
    entries_.push_back(std::move(entry));

    for (cli::Command* child : children) {
      const std::string name = child->Name();
      Walk(*child, path + ":" + name, flags);
      for (const std::string& alias : child->spec().aliases) {
        if (alias != name) Walk(*child, path + ":" + alias, flags);
      }
    }
  }

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  bool delta_;
  std::set<std::string> seen_;
  std::vector<Entry> entries_;
};

Error WriteAll(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) {
    out.clear();
    return lib::errors::New("short write");
  }
  return {};
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) {
    text.replace(pos, from.size(), to);
  }
}

// Placeholders: @ID@ the identifier, @BIN@ the executable name.
constexpr char kBashDriver[] = R"BASH(_@ID@_complete() {
    local cur="${COMP_WORDS[COMP_CWORD]}"
    COMPREPLY=()
    case "$cur" in
        --cli-auto-prompt=*)
            local value="${cur#--cli-auto-prompt=}" v
            for v in on partial off; do
                case "$v" in
                    "$value"*) COMPREPLY+=("--cli-auto-prompt=$v") ;;
                esac
            done
            return 0
            ;;
    esac

    local node='@ID@' i w name skip=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        w="${COMP_WORDS[i]}"
        if [ "$skip" = 1 ]; then
            skip=0
            continue
        fi
        case "$w" in
            --*=*) continue ;;
            --*) name="${w#--}" ;;
            -*) name="${w#-}" ;;
            *)
                _@ID@_sub "$node"
                case " $_@ID@_ret " in
                    *" $w "*) node="$node:$w" ;;
                esac
                continue
                ;;
        esac
        _@ID@_value_flag "$name"
        if [ -n "$_@ID@_ret" ]; then
            skip=1
        fi
    done

    local words=''
    case "$cur" in
        -*)
            local prefix='' rest="$node" seg
            while :; do
                seg="${rest%%:*}"
                prefix="${prefix:+$prefix:}$seg"
                _@ID@_flag "$prefix"
                if [ -n "$_@ID@_ret" ]; then
                    words="${words:+$words }$_@ID@_ret"
                fi
                if [ "$rest" = "$seg" ]; then
                    break
                fi
                rest="${rest#*:}"
            done
            ;;
        *)
            _@ID@_sub "$node"
            words="$_@ID@_ret"
            ;;
    esac

    local -a candidates
    local c
    read -r -a candidates <<< "$words"
    for c in "${candidates[@]}"; do
        case "$c" in
            "$cur"*) COMPREPLY+=("$c") ;;
        esac
    done
    return 0
}

__start_@ID@() {
    _@ID@_complete "$@"
}

complete -o default -F __start_@ID@ @BIN@
)BASH";

constexpr char kZshDriver[] = R"ZSH(_@ID@() {
    local cur="${words[CURRENT]}"
    local -a expl
    if [[ "$cur" == --cli-auto-prompt=* ]]; then
        compset -P '--cli-auto-prompt='
        local -a values
        values=(on partial off)
        _wanted values expl 'cli-auto-prompt' compadd -a values
        return
    fi

    local node='@ID@' w
    local -i i
    for (( i = 2; i < CURRENT; i++ )); do
        w="${words[i]}"
        [[ "$w" == -* ]] && continue
        if (( ${+_@ID@_sub[$node:$w]} || ${+_@ID@_flag[$node:$w]} )); then
            node="$node:$w"
        fi
    done

    local -a candidates
    if [[ "$cur" == -* ]]; then
        candidates=(${=_@ID@_flag[$node]})
        _wanted flags expl 'flag' compadd -a candidates
    else
        candidates=(${=_@ID@_sub[$node]})
        _wanted commands expl 'command' compadd -a candidates
    fi
}

compdef _@ID@ @BIN@
)ZSH";

std::string FillDriver(std::string text, const std::string& id, std::string_view bin_name) {
  ReplaceAll(text, "@ID@", id);
  ReplaceAll(text, "@BIN@", bin_name);
  return text;
}

}  // namespace

std::string FuncID(std::string_view bin_name) {
  std::string id;
  const auto* s = reinterpret_cast<const unsigned char*>(bin_name.data());
  const size_t n = bin_name.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      id += static_cast<char>(c);
      ++i;
      continue;
    }
    // One underscore per character: a whole UTF-8 sequence, or one stray byte.
    size_t len = 1;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
    }
    size_t k = 1;
    while (k < len && i + k < n && (s[i + k] & 0xC0) == 0x80) ++k;
    i += (k == len) ? len : 1;
    id += '_';
  }
  return id.empty() ? "tq" : id;
}

std::vector<std::string> CollectFlags(cli::Command& cmd) {
  std::set<std::string> words;
  auto add = [&words](cli::Flag& flag) {
    if (flag.hidden) return;
    words.insert("--" + flag.name);
    if (flag.shorthand.size() == 1) words.insert("-" + flag.shorthand);
  };
  cmd.LocalFlags().VisitAll(add);
  cmd.InheritedFlags().VisitAll(add);
  return {words.begin(), words.end()};
}

Error WriteBashCompletion(cli::Command& root, std::ostream& out, std::string_view bin_name) {
  const std::string id = FuncID(bin_name);
  Walker walker(/*delta=*/true);
  walker.Walk(root, id, {});

  std::string text;
  text += "# Static bash completion for " + std::string(bin_name) +
          ", generated from its command tree.\n";
  text += "# Lookups are case-statement functions that leave their answer in _" + id + "_ret;\n";
  text += "# no associative arrays, so it runs under bash 3.2 as well as bash 4 and later.\n\n";

  const std::string closing = lib::gofmt::Sprintf("        *) _%s_ret='' ;;\n    esac\n}\n\n", id);
  text += lib::gofmt::Sprintf("_%s_sub() {\n    case \"$1\" in\n", id);
  for (const Entry& e : walker.entries()) {
    if (e.subs.empty()) continue;
    text +=
        lib::gofmt::Sprintf("        %s) _%s_ret=%s ;;\n", Quote(e.path), id, QuoteWords(e.subs));
  }
  text += closing;

  text += lib::gofmt::Sprintf("_%s_flag() {\n    case \"$1\" in\n", id);
  for (const Entry& e : walker.entries()) {
    if (e.flags.empty()) continue;
    text +=
        lib::gofmt::Sprintf("        %s) _%s_ret=%s ;;\n", Quote(e.path), id, QuoteWords(e.flags));
  }
  text += closing;

  text += lib::gofmt::Sprintf("_%s_value_flag() {\n    case \"$1\" in\n", id);
  for (const char* name : kValueFlags) {
    text += lib::gofmt::Sprintf("        %s) _%s_ret=1 ;;\n", Quote(name), id);
  }
  text += closing;

  text += FillDriver(kBashDriver, id, bin_name);
  return WriteAll(out, text);
}

Error WriteZshCompletion(cli::Command& root, std::ostream& out, std::string_view bin_name) {
  const std::string id = FuncID(bin_name);
  Walker walker(/*delta=*/false);
  walker.Walk(root, id, {});

  std::string text = lib::gofmt::Sprintf("#compdef %s\n\n", bin_name);
  text += "# Static zsh completion for " + std::string(bin_name) +
          ": command and flag names only, without descriptions.\n";
  text += "# The command tree lives in the associative arrays below.\n\n";
  text += lib::gofmt::Sprintf("typeset -gA _%s_sub _%s_flag\n", id, id);
  for (const Entry& e : walker.entries()) {
    if (!e.subs.empty()) {
      text += lib::gofmt::Sprintf("_%s_sub[%s]=%s\n", id, e.path, QuoteWords(e.subs));
    }
    if (!e.flags.empty()) {
      text += lib::gofmt::Sprintf("_%s_flag[%s]=%s\n", id, e.path, QuoteWords(e.flags));
    }
  }
  text += "\n";
  text += FillDriver(kZshDriver, id, bin_name);
  return WriteAll(out, text);
}

Error Generator::Write(cli::Command& root, std::ostream& out, std::string_view shell,
                       std::string_view bin_name) const {
  if (fn_) return fn_(root, out, shell, bin_name);
  if (shell == "zsh") return WriteZshCompletion(root, out, bin_name);
  if (shell == "bash") return WriteBashCompletion(root, out, bin_name);
  return framework::Newf("unsupported shell type '%s'", shell);
}

}  // namespace tq::commands::builtin
