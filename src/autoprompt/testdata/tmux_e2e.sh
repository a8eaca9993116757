#!/bin/bash
# The whole program under tmux in bash with the shell integration snippet: a composed line runs
# and lands in the history, the context picker switches the profile, Ctrl+C ends with 130.
# Usage: tmux_e2e.sh <path of tq>
set -eu
tq=$(realpath "$1")
work=$(mktemp -d)
sock="tq-autoprompt-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/bin"
ln -s "$tq" "$work/bin/tq"
cat > "$work/rc" <<RC
PS1='tqtest> '
export HOME='$work/home'
export PATH='$work/bin':\$PATH
unset HISTFILE
eval "\$(tq auto-prompt shell-init bash)"
RC

# Waits (bounded, as a guard against hanging) until the pane shows the text.
wait_for() {
  for _ in $(seq 1 200); do
    if tmux -L "$sock" capture-pane -p -t t | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "never saw: $1" >&2
  tmux -L "$sock" capture-pane -p -t t >&2
  return 1
}
# Waits (bounded) until the pane no longer shows the text.
wait_gone() {
  for _ in $(seq 1 200); do
    if ! tmux -L "$sock" capture-pane -p -t t | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "still shows: $1" >&2
  tmux -L "$sock" capture-pane -p -t t >&2
  return 1
}
# Clears the pane and starts a command line once bash has cleared it, so that waits for what
# the command shows never match an earlier run's screen. The marker is typed split in two:
# only its output, not the typed line, shows it whole.
run_cleared() {
  marker="RUN-$RANDOM"
  tmux -L "$sock" send-keys -t t "clear; echo '${marker%%-*}''-${marker#*-}'; $1" Enter
  wait_for "$marker"
}

tmux -L "$sock" new-session -d -x 120 -y 40 -s t "bash --rcfile '$work/rc' -i"
wait_for 'tqtest>'
tmux -L "$sock" send-keys -t t 'tq --cli-auto-prompt' Enter
wait_for 'Tarvon Rozuz CLI auto-prompt'
tmux -L "$sock" send-keys -t t 'versi'
wait_for 'tq versi'
tmux -L "$sock" send-keys -t t Tab
wait_for 'tq version'
tmux -L "$sock" send-keys -t t Enter
wait_for 'Tarvon Rozuz CLI 1.'
tmux -L "$sock" send-keys -t t "history > '$work/hist'; echo 'DO''NE'" Enter
wait_for 'DONE'
if ! grep -qE '^ *[0-9]+ +tq version$' "$work/hist"; then
  echo "history lacks the composed line:" >&2
  cat "$work/hist" >&2
  exit 1
fi

# F2 opens the context picker; choosing a profile rewrites only the current profile.
mkdir -p "$work/home/.config/tarvon-rozuz"
cfg="$work/home/.config/tarvon-rozuz/config.yaml"
printf 'current: default\nprofiles:\n  default:\n    token: t0k3n\n    folder-id: f0\n  work:\n    rozuz-id: c1\n    folder-id: f1\n' > "$cfg"
cp "$cfg" "$work/before.yaml"
run_cleared 'tq --cli-auto-prompt; echo "PICKED=$?"'
wait_for 'Tarvon Rozuz CLI auto-prompt'
tmux -L "$sock" send-keys -t t F2
wait_for 'step 1/3: Profile'
tmux -L "$sock" send-keys -t t Down Enter
wait_for 'step 2/3: Rozuz (profile work)'
tmux -L "$sock" send-keys -t t Escape
wait_gone 'step 2/3'
tmux -L "$sock" send-keys -t t Escape
wait_for 'PICKED=130'
grep -qx 'current: work' "$cfg"
diff <(grep -v '^current:' "$work/before.yaml") <(grep -v '^current:' "$cfg")

# Ctrl+C ends the composer with exit code 130 and adds nothing.
run_cleared 'tq --cli-auto-prompt; echo "CODE=$?"'
wait_for 'Tarvon Rozuz CLI auto-prompt'
tmux -L "$sock" send-keys -t t C-c
wait_for 'CODE=130'
echo ok
