#!/bin/bash
# The client against the home scenario with --audio-out: the WAV file it leaves holds the game's mix (the
# home's music) for the time it ran. Prints the client's lines, then one line about the file.
set -u
peer=$1 client=$2 content=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$(dirname "$0")/client_home.sh" "$peer" "$client" "$content" --audio-out "$out/mix.wav"
status=$?
python3 - "$out/mix.wav" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
if len(data) < 44 or data[:4] != b"RIFF" or data[8:16] != b"WAVEfmt ":
    print("audio out: no WAV file"); sys.exit(0)
channels, rate = struct.unpack("<HI", data[22:28])
size = struct.unpack("<I", data[40:44])[0]
samples = struct.unpack("<%dh" % (size // 2), data[44:44 + size - size % 2])
rms = math.sqrt(sum(s * s for s in samples) / max(1, len(samples))) / 32767
print("audio out: %d Hz, %d channels, %.1f s, %s" % (rate, channels, len(samples) / channels / rate,
      "sound (rms %.2f)" % rms if rms > 0.01 else "silence"))
PY
exit $status
