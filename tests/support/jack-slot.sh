# Starting a JACK server of the tests' own on a machine where other JACK
# servers run. Sourced (bash) by tests/app/on-jack-server and scripts/test.
#
# JACK's registry holds eight servers for the whole machine, and a server
# killed outright keeps its slot. While the registry is full a start waits
# for a free slot (NODLET_JACK_WAIT seconds, default 600, saying once what
# it waits for), and frees the slots of the caller's servers that died:
# JACK frees a dead server's slot when a server of its name starts and
# stops. A caller's servers are named <prefix><pid of the script that
# started it>; their names are found in NODLET_JACK_SHM (default /dev/shm).

# What the lines this file writes begin with.
jack_slot_who=${jack_slot_who:-jack-slot}

# jack_slot_try NAME LOG JACKD-OPTION...: starts `jackd OPTION... -n NAME
# -d dummy -r JACK_SLOT_RATE -p 256` and waits until it runs. 0 when it
# does, with its process id in jack_slot_pid; 1 when it ended first or did
# not answer within 10 s (then it is stopped).
jack_slot_try() {
  local name=$1 log=$2
  shift 2
  jackd "$@" -n "$name" -d dummy -r "${JACK_SLOT_RATE:-48000}" -p 256 >"$log" 2>&1 &
  jack_slot_pid=$!
  for _ in $(seq 1 100); do
    if [ "$(JACK_DEFAULT_SERVER=$name jack_wait -c 2>/dev/null)" = running ]; then return 0; fi
    kill -0 "$jack_slot_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$jack_slot_pid" 2>/dev/null
  wait "$jack_slot_pid" 2>/dev/null
  jack_slot_pid=""
  return 1
}

# The servers named PREFIX<pid> whose script has ended: their sockets and
# semaphores name them, and a living script keeps its own.
jack_slot_dead() {
  local prefix=$1 file name pid
  for file in "${NODLET_JACK_SHM:-/dev/shm}"/jack_"$prefix"* "${NODLET_JACK_SHM:-/dev/shm}"/jack_sem.*_"$prefix"*; do
    [ -e "$file" ] || continue
    name=${file##*/}
    name=${name#jack_sem.*_}
    name=${name#jack_}
    pid=${name#"$prefix"}
    pid=${pid%%[!0-9]*}
    [ -n "$pid" ] || continue
    [ "$pid" = "$$" ] && continue
    kill -0 "$pid" 2>/dev/null && continue
    echo "$prefix$pid"
  done | sort -u
}

# Frees the registry slots that dead servers named PREFIX<pid> still hold.
jack_slot_free_dead() {
  local prefix=$1 log=$2 name
  for name in $(jack_slot_dead "$prefix"); do
    if jack_slot_try "$name" "$log" --no-realtime; then
      kill "$jack_slot_pid" 2>/dev/null
      wait "$jack_slot_pid" 2>/dev/null
      echo "$jack_slot_who: freed the registry slot of the dead test server $name" >&2
    fi
  done
  jack_slot_pid=""
}

# jack_slot_start NAME PREFIX LOG JACKD-OPTION...: jack_slot_try, waiting
# while the registry is full (see above). 0 with jack_slot_pid set, or 1
# with the server's last words in LOG.
jack_slot_start() {
  local name=$1 prefix=$2 log=$3
  shift 3
  local limit=${NODLET_JACK_WAIT:-600}
  local deadline=$((SECONDS + limit)) told=0
  while :; do
    jack_slot_try "$name" "$log" "$@" && return 0
    grep -q "Too many servers already active" "$log" || return 1
    [ "$SECONDS" -lt "$deadline" ] || return 1
    if [ "$told" = 0 ]; then
      echo "$jack_slot_who: the machine's JACK registry is full (eight servers); waiting up to ${limit} s for a free slot" >&2
      told=1
    fi
    jack_slot_free_dead "$prefix" "$log.reclaim"
    sleep 1
  done
}
