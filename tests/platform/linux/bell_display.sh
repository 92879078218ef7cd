# Sourced by the scripts that run the real program: a virtual display of their own, and the bells
# rung on it counted by bells(). Wants $here, $work, the array pids (ended by the caller's
# cleanup) and skip.
exec 3< <(Xvfb -ac -noreset -displayfd 1 -screen 0 1024x768x24 2>/dev/null)  # no reset: see scripts/xvfb-run
pids+=($!)
read -r -t 10 display <&3 || skip "Xvfb did not start"
export DISPLAY=:$display
# On it, whatever platform the suite asked of Qt for its other tests (offscreen).
export QT_QPA_PLATFORM=xcb
python3 "$here/bells.py" > "$work/bells" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q ready "$work/bells" && break; sleep 0.1; done
bells() { grep -c '^bell' "$work/bells"; }
