#!/usr/bin/env bash
# The Wine launcher's rule, without Wine: a stand-in prints what Wine printed in each case, try by
# try, and the launcher must run the program again only where the run never reached it.
# usage: wine-run-test.sh PATH/TO/wine-run
set -u
launcher=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in for wine: on its Nth start it prints $work/case/N.out and exits with $work/case/N.rc
# (the last try's files when there are fewer).
cat >"$work/fake-wine" <<'EOF'
#!/usr/bin/env bash
dir=$FAKE_WINE_CASE
n=$(($(cat "$dir/starts" 2>/dev/null || echo 0) + 1))
echo "$n" >"$dir/starts"
try=$n
while [ ! -e "$dir/$try.rc" ]; do try=$((try - 1)); done
[ -e "$dir/$try.out" ] && cat "$dir/$try.out"
exit "$(cat "$dir/$try.rc")"
EOF
chmod +x "$work/fake-wine"

passed=0
failed=0

# check NAME EXPECTED_STARTS EXPECTED_STATUS TRY...
# Each TRY is "RC|TEXT": the exit code of that try and what it prints (\n separates lines).
check() {
    local name=$1 want_starts=$2 want_status=$3
    shift 3
    local dir="$work/$name"
    mkdir -p "$dir"
    local try=0
    for try_text in "$@"; do
        try=$((try + 1))
        echo "${try_text%%|*}" >"$dir/$try.rc"
        local text=${try_text#*|}
        [ -n "$text" ] && printf '%b\n' "$text" >"$dir/$try.out"
    done
    local stdout stderr status
    stdout=$(FAKE_WINE_CASE=$dir KORVEL_WINE="$work/fake-wine" KORVEL_WINE_RETRY_DELAY=0 \
        "$launcher" program.exe --gtest_filter=Some.Case 2>"$dir/stderr")
    status=$?
    stderr=$(cat "$dir/stderr")
    local starts
    starts=$(cat "$dir/starts")
    local problem=""
    [ "$starts" -eq "$want_starts" ] || problem+=" started $starts times, not $want_starts;"
    [ "$status" -eq "$want_status" ] || problem+=" exit $status, not $want_status;"
    # The output passed on is that of the try that counted.
    local counted_try=${!want_starts}
    [ "$stdout" = "$(printf '%b' "${counted_try#*|}")" ] || problem+=" output '$stdout' is not the counted try's;"
    if [ "$want_starts" -gt 1 ]; then
        grep -q "running it again" <<<"$stderr" || problem+=" no line on stderr says why it ran again;"
    else
        [ -z "$stderr" ] || problem+=" a line on stderr although it ran once: '$stderr';"
    fi
    if [ -z "$problem" ]; then
        passed=$((passed + 1))
        echo "ok   $name"
    else
        failed=$((failed + 1))
        echo "FAIL $name:$problem"
    fi
}

gtest_pass='Running main() from gtest_main.cc\n[==========] Running 1 test from 1 test suite.\n[  PASSED  ] 1 test.'
gtest_fail='Running main() from gtest_main.cc\n[==========] Running 1 test from 1 test suite.\n[  FAILED  ] Some.Case'
client_error='wine client error:0: recvmsg: Connection reset by peer'

# Runs that reached the program count as they ended, whatever they printed.
check clean-pass 1 0 "0|$gtest_pass"
check test-failure 1 1 "1|$gtest_fail"
check test-failure-with-wine-lines 1 1 "1|$gtest_fail\n0024:err:module:import_dll Library x.dll not found\n$client_error"
check wine-error-after-start 1 1 "1|Running main() from gtest_main.cc\n$client_error" "0|$gtest_pass"
check filter-note-then-wine-error 1 1 "1|Note: Google Test filter = Some.Case\n$client_error" "0|$gtest_pass"
check program-crash 1 5 "5|wine: Unhandled page fault on read access to 0000000000000000 at address 0000000140001234 (thread 0024), starting debugger..." "0|$gtest_pass"
check own-text-then-failure 1 3 "3|program.exe: cannot open its resources" "0|$gtest_pass"
check zero-exit-without-output 1 0 "0|"

# Runs that never reached the program are tried again, up to three times.
check silence-then-pass 2 0 "1|" "0|$gtest_pass"
check client-error-then-pass 2 0 "1|$client_error" "0|$gtest_pass"
check wine-loader-error-then-pass 2 0 "53|wine: could not load kernel32.dll, status c0000135" "0|$gtest_pass"
check debug-channel-lines-then-failure 2 1 "1|0024:err:environ:init_peb starting L\"program.exe\" in experimental wow64 mode\n\n$client_error" "1|$gtest_fail"
check three-broken-starts 3 1 "1|$client_error" "1|" "1|$client_error"

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
