#!/bin/sh
# Runs a GUI test program on a virtual display of its own. Each test process gets a private X
# server, so tests that move the pointer or type keys never share a display with another test that
# runs at the same time, and no test inherits the focus another one left behind.
# Listing the tests needs no display.
case " $* " in
    *" --gtest_list_tests "*) exec "$@" ;;
esac
dir=$(mktemp -d) || exit 1
mkfifo "$dir/display" || exit 1
# -displayfd lets the server pick a free display number and tell it, so parallel tests never race
# for one.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
read -r number <"$dir/display"
if [ -z "$number" ]; then
    echo "the virtual display did not start:" >&2
    cat "$dir/xvfb.log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$dir"
    exit 1
fi
DISPLAY=":$number" GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit "$status"
