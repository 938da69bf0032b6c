#!/usr/bin/env bash
# The main-window benchmark ends its run as a quit ends it: after a run in a
# fresh home folder no running marker is left in the caches folder, and a
# second run in the same home starts without asking about an abnormal end
# (it paints the list and reports its frame, which a waiting question would
# keep it from doing).
set -euo pipefail
bench="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/docs" "$work/home"
printf 'hello\n' > "$work/src/docs/a.txt"
printf 'top\n' > "$work/src/top.txt"
(cd "$work/src" && zip -qr "$work/some.zip" docs top.txt)
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state"
for run in 1 2; do
  out="$(timeout 120 "$bench" "$work/some.zip")"
  echo "run $run: $out"
  grep -Eq '^first frame [0-9.]+ ms, 2 rows, ' <<<"$out" || { echo "run $run did not report its first frame" >&2; exit 1; }
  if compgen -G "$XDG_CACHE_HOME/tessary/_tessary_rl_*" >/dev/null; then
    echo "run $run left its running marker: $(ls "$XDG_CACHE_HOME"/tessary/_tessary_rl_*)" >&2
    exit 1
  fi
done
