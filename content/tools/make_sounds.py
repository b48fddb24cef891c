#!/usr/bin/env python3
"""Writes the sample sounds of content/sounds/ and the audio fuzz seeds of tests/fuzz/corpus/audio/.

- sounds/click.wav: 0.1 s, 48 kHz mono 16-bit PCM, a 1.2 kHz tone that dies away (the button click);
- sounds/theme.ogg: 2 s, 48 kHz stereo Ogg Vorbis, two alternating chords that loop seamlessly (the
  home's music);
- tests/fuzz/corpus/audio/tone.wav, tone.ogg, tone.flac: 0.05 s of a 440 Hz tone in each decoded kind.
Synthesised here and encoded through the system's libsndfile (ctypes); nothing is taken from elsewhere.
"""
import ctypes
import ctypes.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOUNDS = os.path.join(HERE, "..", "sounds")
CORPUS = os.path.join(HERE, "..", "..", "tests", "fuzz", "corpus", "audio")

SF_FORMAT_WAV = 0x010000
SF_FORMAT_FLAC = 0x170000
SF_FORMAT_OGG = 0x200000
SF_FORMAT_PCM_16 = 0x0002
SF_FORMAT_VORBIS = 0x0060
SFM_WRITE = 0x20
SFC_SET_VBR_ENCODING_QUALITY = 0x1300


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def library():
    name = ctypes.util.find_library("sndfile") or "libsndfile.so.1"
    lib = ctypes.CDLL(name)
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    lib.sf_writef_float.restype = ctypes.c_int64
    lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    lib.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    lib.sf_strerror.restype = ctypes.c_char_p
    lib.sf_strerror.argtypes = [ctypes.c_void_p]
    return lib


def write(lib, path, samples, channels, rate, fmt):
    info = SfInfo(0, rate, channels, fmt, 0, 0)
    handle = lib.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit("%s: %s" % (path, lib.sf_strerror(None).decode()))
    if fmt & SF_FORMAT_OGG:
        quality = ctypes.c_double(0.3)
        lib.sf_command(handle, SFC_SET_VBR_ENCODING_QUALITY, ctypes.byref(quality), ctypes.sizeof(quality))
    data = (ctypes.c_float * len(samples))(*samples)
    lib.sf_writef_float(handle, data, len(samples) // channels)
    lib.sf_close(handle)


def click(rate=48000):
    n = rate // 10
    return [0.6 * math.exp(-t / (0.02 * rate)) * math.sin(2 * math.pi * 1200 * t / rate) for t in range(n)]


def theme(rate=48000):
    chords = [(261.63, 329.63, 392.00), (220.00, 261.63, 329.63)]
    out = []
    for t in range(rate * 2):
        chord = chords[t // rate]
        # Whole periods of each note would be needed for a click-free loop; a short fade at both chord edges does it.
        edge = min(t % rate, rate - 1 - t % rate) / (0.01 * rate)
        gain = 0.2 * min(1.0, edge)
        left = sum(math.sin(2 * math.pi * f * t / rate) for f in chord) * gain
        right = sum(math.sin(2 * math.pi * f * 1.002 * t / rate) for f in chord) * gain
        out += [left, right]
    return out


def tone(rate=48000):
    return [0.5 * math.sin(2 * math.pi * 440 * t / rate) for t in range(rate // 20)]


def main():
    lib = library()
    os.makedirs(CORPUS, exist_ok=True)
    write(lib, os.path.join(SOUNDS, "click.wav"), click(), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    write(lib, os.path.join(SOUNDS, "theme.ogg"), theme(), 2, 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS)
    write(lib, os.path.join(CORPUS, "tone.wav"), tone(), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    write(lib, os.path.join(CORPUS, "tone.ogg"), tone(), 1, 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS)
    write(lib, os.path.join(CORPUS, "tone.flac"), tone(), 1, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16)


if __name__ == "__main__":
    main()
