#!/bin/bash
# ctest's fixture for the Windows test programs: "start" keeps one Wine server running for the
# prefix in WINEPREFIX (made on first use), "stop" ends it. A server started for every test
# program costs seconds each; its standard streams must not be ctest's pipes, or ctest waits
# for the server to end.
set -u
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1
    # Makes the prefix on first use, and starts Wine's services with streams that are not
    # ctest's: they live as long as the server.
    if [ -f "$WINEPREFIX/system.reg" ]; then
      wine wineboot </dev/null >/dev/null 2>&1
    else
      wine wineboot -i </dev/null >/dev/null 2>&1
    fi
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
exit 0
