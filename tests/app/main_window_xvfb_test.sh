#!/usr/bin/env bash
# The program on a real X display: "tessary some.zip" shows the main window
# titled with the archive's name, and a screenshot of it has the file list's
# rows drawn (dark text pixels on three separate row bands of the list area).
# Usage: main_window_xvfb_test.sh <tessary program>
set -u
program=$1
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/src/docs" "$work/home"
printf 'hello\n' > "$work/src/docs/a.txt"
head -c 5000 /dev/zero | tr '\0' 't' > "$work/src/top.txt"
head -c 3000 /dev/zero | tr '\0' 'z' > "$work/src/zeta.bin"
(cd "$work/src" && zip -qr "$work/some.zip" docs top.txt zeta.bin) || { echo "zip failed"; exit 1; }

cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -u
program=$1 work=$2
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" QT_QPA_PLATFORM=xcb
cd "$work"
"$program" some.zip > "$work/program.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
# The window appears under the archive's name once the archive is open.
id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tessary File Compression - some\.zip$' | head -n 1)
if [ -z "$id" ]; then
    echo "no window titled with the archive's name"; cat "$work/program.log"; exit 1
fi
# Rows drawn: within the list's area (right three quarters, between the top
# fifth and the bottom third) at least three bands of rows hold dark pixels.
count_bands() {
    import -window "$id" "$work/shot.png" 2>/dev/null || return 1
    local size width height
    size=$(identify -format '%w %h' "$work/shot.png") || return 1
    read -r width height <<< "$size"
    local x=$((width / 4 + 10)) y=$((height / 5)) w=$((width * 3 / 4 - 20)) h=$((height * 7 / 15))
    convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray -depth 8 "$work/list.pgm" || return 1
    python3 - "$work/list.pgm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
width, height = int(parts[1]), int(parts[2])
pixels = parts[4]
bands, inside = 0, False
for row in range(height):
    line = pixels[row * width:(row + 1) * width]
    dark = sum(1 for value in line if value < 90)
    if dark >= 3 and not inside:
        bands, inside = bands + 1, True
    elif dark == 0:
        inside = False
print(bands)
PY
}
for attempt in $(seq 1 100); do
    bands=$(count_bands) || bands=0
    if [ "${bands:-0}" -ge 4 ]; then
        echo "window $id: $bands bands of rows (header and rows)"
        cp "$work/shot.png" /tmp/i37shots/xvfb-main.png 2>/dev/null
        exit 0
    fi
    # Each check waits for the window to answer a screenshot, not for time.
    xdotool search --sync --name '^Tessary File Compression - some\.zip$' > /dev/null
done
echo "the list's rows were not drawn (bands: ${bands:-0})"; cat "$work/program.log"
exit 1
INNER
chmod +x "$work/run.sh"
xvfb-run -a -s "-screen 0 1440x900x24" "$work/run.sh" "$program" "$work"
