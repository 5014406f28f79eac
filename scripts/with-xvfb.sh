#!/usr/bin/env bash
# scripts/with-xvfb.sh COMMAND [ARGS...]
# Runs COMMAND on an X server of its own (Xvfb, 1920x1200 at 24 bits) and stops the server
# after it. The server picks a free display number itself and names it only once it takes
# connections, so runs side by side never race for a number and nothing connects too early.
# It never resets: by default Xvfb resets whenever its last client leaves and turns away the
# clients that connect meanwhile, which a suite of short test programs hits all the time.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: scripts/with-xvfb.sh COMMAND [ARGS...]" >&2
  exit 64
fi

auth=$(mktemp)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -f "$auth"
}
trap cleanup EXIT

# The server accepts the cookies in its file whatever display they name; clients look for
# their own display's entry, added once the number is known.
cookie=$(mcookie)
xauth -q -f "$auth" add :0 . "$cookie"
coproc XVFB { exec Xvfb -displayfd 1 -noreset -nolisten tcp -auth "$auth" -screen 0 1920x1200x24 2>/dev/null; }
server=$XVFB_PID
if ! read -r number <&"${XVFB[0]}"; then
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$number" . "$cookie"

set +e
DISPLAY=":$number" XAUTHORITY="$auth" "$@"
status=$?
set -e
exit $status
