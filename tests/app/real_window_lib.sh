# shellcheck shell=bash disable=SC2154,SC2034
# Sourced by the real-window tests (real_window.sh for the Linux program, wine_window.sh and so
# real_window_wine.sh for the Windows one): a display of their own and the waits, retries and
# diagnostics around the program under test.
#
# The waits need from the caller: limit (seconds per wait), overall_end (the value of SECONDS at
# which every wait ends), out (the program's output file), say and fail (prints its reason and
# exits), find_main (sets main to the program's window, true once it is shown) and
# program_windows (prints the ids of the program's visible windows, one a line).
# start_xvfb takes its own wait and fail commands, so that it also serves without a program.

app_pid="" xvfb_pid="" main="" status=0
real_window_lib_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

take_screenshot() {  # file stem; prints where the picture went
  if [ -z "$xvfb_pid" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then echo "no screenshot: Xvfb is not running"; return; fi
  local shot
  if command -v import >/dev/null; then
    shot=$(mktemp --suffix=.png "$1.XXXXXX")
    if import -window root "$shot" 2>/dev/null; then echo "screenshot: $shot"; return; fi
  elif command -v xwd >/dev/null; then
    shot=$(mktemp --suffix=.xwd "$1.XXXXXX")
    if xwd -root -silent -out "$shot" 2>/dev/null; then echo "screenshot: $shot"; return; fi
  else
    echo "no screenshot: neither import (imagemagick) nor xwd (x11-apps) is installed"
    return
  fi
  echo "no screenshot: taking it failed"
}

show_output() {
  if [ -s "$out" ]; then
    echo "--- the program's output:"
    cat "$out"
    echo "--- end of the program's output"
  else
    echo "(the program wrote nothing)"
  fi
}

# A display of our own: Xvfb picks a free number and tells it on a descriptor once it listens.
# -noreset: by default the server resets whenever its last client leaves, which each xdotool
# poll does, and a program connecting during such a reset is refused.
start_xvfb() {  # folder for its number and log, wait command (what, check...), fail command
  local folder=$1 wait=$2 fail_with=$3
  Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  display_told() {
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$folder/xvfb.log"; xvfb_pid=""; "$fail_with" "Xvfb ended at its start"; }
    grep -qsx '[0-9]\+' "$folder/display"
  }
  "$wait" "display number from Xvfb" display_told
  export DISPLAY=":$(cat "$folder/display")"
  display_answers() { xdotool getmouselocation >/dev/null 2>&1; }
  "$wait" "answer from Xvfb on $DISPLAY" display_answers
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

program_running() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; }

# Reaps the program and sets status to its exit status.
reap_program() {
  status=0
  wait "$app_pid" 2>/dev/null || status=$?
  app_pid=""
}

# Retries a check every 0.2 s until it succeeds, for at most the step's time limit. A program
# that was started must stay running meanwhile.
wait_until() {  # description, command...
  local what=$1 end=$((SECONDS + limit))
  shift
  [ "$end" -le "$overall_end" ] || end=$overall_end
  until "$@"; do
    if [ -n "$app_pid" ] && ! program_running; then
      reap_program
      fail "the program ended (exit status $status) while waiting for $what"
    fi
    [ "$SECONDS" -lt "$end" ] || fail "no $what within ${limit} s (U830_REAL_WINDOW_TIMEOUT)"
    sleep 0.2
  done
}

# Even with -noreset a display can refuse a connection now and then; that is the display's
# fault, not the program's, so such a start is tried again. Any other early end is a failure.
start_program() {  # start command (runs the program in the foreground), refusal check, the window for messages
  local launch=$1 refused=$2 window=$3 attempt refused_end=$((SECONDS + limit))
  for attempt in 1 2 3 4 5; do
    "$launch" >"$out" 2>&1 &
    app_pid=$!
    local end=$((SECONDS + limit))
    [ "$end" -le "$overall_end" ] || end=$overall_end
    until find_main; do
      if ! program_running; then
        reap_program
        if "$refused" && [ "$SECONDS" -lt "$refused_end" ]; then
          say "the display refused the program's connection (start $attempt, exit status $status); starting it again"
          sed 's/^/    /' "$out"
          sleep 1
          continue 2
        fi
        fail "the program ended before its window appeared (start $attempt, exit status $status)"
      fi
      [ "$SECONDS" -lt "$end" ] || fail "no $window within ${limit} s (U830_REAL_WINDOW_TIMEOUT)"
      sleep 0.2
    done
    return 0
  done
  fail "the display refused the program's connection at five starts"
}

# A dialog window of the program other than the main window and the open dialog (once that is
# known): the dialog itself, or a box. Sets other_window and other_title.
other_window="" other_title="" dialog=""
find_other_window() {
  local id
  for id in $(program_windows); do
    [ "$id" != "$main" ] && [ "$id" != "$dialog" ] || continue
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_DIALOG" || continue
    other_title=$(xdotool getwindowname "$id" 2>/dev/null || true)
    other_window=$id
    return 0
  done
  return 1
}
window_gone() { ! program_windows | grep -qx "$1"; }

# A click or keys that arrive while the window or the dialog is still being laid out can be
# lost on a loaded machine, so each step is tried again until it shows its effect.
retry_step() {  # what, seconds per try, step command, check command
  local what=$1 per_try=$2 step=$3 check=$4 end=$((SECONDS + limit)) tries=0
  [ "$end" -le "$overall_end" ] || end=$overall_end
  while [ "$SECONDS" -lt "$end" ]; do
    tries=$((tries + 1))
    "$step"
    local try_end=$((SECONDS + per_try))
    while [ "$SECONDS" -lt "$try_end" ]; do
      "$check" && return 0
      program_running || { reap_program; fail "the program ended (exit status $status) while waiting for $what"; }
      sleep 0.2
    done
  done
  fail "no $what within ${limit} s after $tries tries (U830_REAL_WINDOW_TIMEOUT)"
}

# Closes the window like a window manager would (WM_DELETE_WINDOW; Wine turns it into WM_CLOSE)
# and waits for the program to end, so that it never sees the display vanish (Qt aborts when the
# X server goes away under it). A program stuck behind a box or without a known window is ended
# with SIGTERM instead.
close_program() {  # seconds to wait
  [ -n "$app_pid" ] || return 0
  local end=$((SECONDS + $1))
  while [ -n "$main" ] && program_running && [ "$SECONDS" -lt "$end" ]; do
    python3 "$real_window_lib_folder/close_window.py" "$main" 2>/dev/null || true
    for _ in $(seq 50); do program_running || break; sleep 0.2; done
  done
  if program_running; then
    kill -TERM "$app_pid" 2>/dev/null || true
    reap_program
    return 1
  fi
  reap_program
}
