# shellcheck shell=bash
# A scratch folder and a JACK server of a test's own with the dummy driver,
# for the scripts that drive JACK clients (tests/lv2/jalv-test.sh). Sourced:
# it makes the folder ($work) and removes it, and ends the server, when the
# script exits.
# start_dummy_jack NAME starts the server, makes it the default server for
# every JACK client the script starts and waits until it answers.

source "$(dirname "${BASH_SOURCE[0]}")/scratch-folder.sh"   # $work
jackd_pid=""

finish_dummy_jack() {
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null || true
        wait "$jackd_pid" 2>/dev/null || true
    fi
    remove_scratch_folder
}
trap finish_dummy_jack EXIT

start_dummy_jack() {
    local server="$1" log="$work/jackd.log"
    export JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
    echo "$(basename "$0" .sh): starting a JACK server with the dummy driver ($server)"
    jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 >"$log" 2>&1 &
    jackd_pid=$!
    # Until a client gets an answer, as long as the server runs; a busy
    # machine may take its time, a minute at most.
    local deadline=$((SECONDS + 60))
    until jack_lsp >/dev/null 2>&1; do
        if ! kill -0 "$jackd_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            cat "$log" >&2
            echo "$(basename "$0" .sh): the JACK server did not start" >&2
            return 1
        fi
        sleep 0.1
    done
}
