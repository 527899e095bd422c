# jalv's console, driven a command at a time: sourced by jalv-test.sh.
# jalv_console_start ARGS... starts jalv on the plug-in ($uri) with its
# console on a pipe; jalv_console COMMAND sends one command and prints what
# jalv answered, once the answer is whole; jalv_console_stop ends it.
# Answers are awaited, not timed: jalv prints "> " when it is ready for the
# next command.

jalv_console_start() {
    local fifo="$work/jalv-console.in"
    rm -f "$fifo" && mkfifo "$fifo"
    jalv_console_log="$work/jalv-console.log"
    : >"$jalv_console_log"
    stdbuf -o0 jalv "$@" "$uri" <"$fifo" >"$jalv_console_log" 2>&1 &
    jalv_console_pid=$!
    exec {jalv_console_fd}>"$fifo"
    jalv_console_wait_for_prompt 1 || { cat "$jalv_console_log" >&2; echo "jalv-test: jalv's console did not start" >&2; return 1; }
}

# Until the log holds COUNT prompts, for at most two minutes (a loaded
# machine is slow, never this slow); at once when jalv has ended.
jalv_console_wait_for_prompt() {
    local count="$1"
    for _ in $(seq 1200); do
        if [ "$(grep -o '> ' "$jalv_console_log" | wc -l)" -ge "$count" ]; then return 0; fi
        kill -0 "$jalv_console_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

jalv_console() {
    local prompts before
    prompts="$(grep -o '> ' "$jalv_console_log" | wc -l)"
    before="$(wc -c <"$jalv_console_log")"
    echo "$1" >&"$jalv_console_fd"
    jalv_console_wait_for_prompt $((prompts + 1)) || { cat "$jalv_console_log" >&2; echo "jalv-test: no answer to \"$1\"" >&2; return 1; }
    tail -c +$((before + 1)) "$jalv_console_log" | sed 's/^> //' | grep -v '^> *$' | grep -v '^$' || true
}

jalv_console_stop() {
    exec {jalv_console_fd}>&-
    kill -INT "$jalv_console_pid" 2>/dev/null || true
    wait "$jalv_console_pid" 2>/dev/null || true
}
