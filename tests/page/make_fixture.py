#!/usr/bin/python3
"""Makes a fake tarnwell output tree and an audition page over it, for the page's tests.

    make_fixture.py OUT [--samples N] [--archives K] [--no-wav] [--page NAME]

OUT receives:
  wav/<stem>_samples_srd/ID.wav ...   real 16-bit PCM WAV files with tarnwell's 46-byte header (unless --no-wav)
  samples.html                        src/driver/audition_page.html with the data block filled in
  expect.json                         what the page must show (see tests/page/README.md)

This stands in for the program's --html until it exists, and shows the data block's contract in code: every
field is computed here from the PCM actually written (peak, waveform columns, same audio). The samples cover
every flag, duplicates, a rate of 0, odd file and folder names and names with odd characters. The random
choices come from a fixed generator, so a given command line always makes the same tree.
"""
import argparse
import base64
import json
import math
import os
import random
import struct
import sys
from array import array

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEMPLATE = os.path.join(REPO, "src", "driver", "audition_page.html")
MARKER = "/*TARNWELL-DATA*/"
PROGRAM = "Quillmere AWD->WAV converter v1.0.0"

SILENT, CUT_SHORT, UNKNOWN_CODEC, KEPT = 1, 2, 4, 8
FLAG_WORDS = [(SILENT, "silent"), (CUT_SHORT, "short"), (UNKNOWN_CODEC, "unknown"), (KEPT, "kept")]
PASS_FOLDERS = ["samples_srd", "streams_std", "streams_scd"]

# name, where it was found, first id, share of the samples. "voice" uses the same ids as "sfx" (the page must
# tell them apart by archive), its name needs encoding in a URL, and "empty" has no sample.
ARCHIVES = [
    ("sfx.awd", "game/sfx.awd", 0x00001000, 0.45),
    ("music.awd.clz", "game/music.awd.clz", 0x0000A000, 0.15),
    ("voice é #1%.awd", "game/lang/voice é #1%.awd", 0x00001000, 0.40),
    ("empty.awd", "game/empty.awd", 0x00003000, 0.0),
]

NAMES = ["Door creak", "Schöne Grüße", "é", "two  spaces", "#hash first", "<b>not bold</b></script>",
         'comma, "quotes" & ampersand', "日本語の名前", "Footsteps on gravel, long take " * 3]


def archive_list(count):
    chosen = list(ARCHIVES[:count])
    for k in range(len(chosen), count):
        chosen.append((f"bank{k:02d}.awd", f"game/banks/bank{k:02d}.awd", 0x00100000 * k, 0.2))
    return chosen


def wav_header(rate, channels, data_bytes):
    """tarnwell's header: RIFF, a format chunk of 18 bytes (extra size 0), data."""
    return (b"RIFF" + struct.pack("<I", 38 + data_bytes) + b"WAVE" +
            b"fmt " + struct.pack("<IHHIIHHH", 18, 1, channels, rate, rate * channels * 2, channels * 2, 16, 0) +
            b"data" + struct.pack("<I", data_bytes))


def synthesize(rng, frames, rate, channels):
    """Interleaved 16-bit PCM of one of a few kinds of sound, so that thumbnails differ."""
    kind = rng.choice(["hit", "tone", "sweep", "steps", "swell"])
    level = rng.uniform(0.08, 0.97) * 32767
    f0 = rng.uniform(90, 1400)
    out = array("h", bytes(2 * frames * channels))
    phase = 0.0
    noise = rng.random
    for n in range(frames):
        t = n / frames
        if kind == "hit":
            env = math.exp(-7 * t) * min(1.0, n / 40 + 0.05)
            v = (noise() * 2 - 1) * 0.7 + 0.3 * math.sin(phase)
        elif kind == "tone":
            env = min(1.0, t * 12) * (1 - t) ** 1.5
            v = math.sin(phase)
        elif kind == "sweep":
            env = math.sin(math.pi * t) ** 0.5
            v = math.sin(phase)
            f0 *= 1.00004
        elif kind == "steps":
            env = math.exp(-25 * ((t * 4) % 1)) * (0.6 + 0.4 * math.sin(7 * t))
            v = noise() * 2 - 1
        else:
            env = t ** 2 if t < 0.85 else (1 - t) * 6
            v = (noise() * 2 - 1) * 0.5 + 0.5 * math.sin(phase)
        phase += 2 * math.pi * f0 / rate
        value = int(max(-32768, min(32767, level * env * v)))
        for c in range(channels):
            out[n * channels + c] = value if c == 0 else -value // 2
    return out


def columns_and_peak(pcm, frames, channels):
    """The data block's wave (32 (min, max) columns, values / 256, all channels) and peak in 0.01 dBFS."""
    if frames == 0 or not any(pcm):
        return "", None
    cols = bytearray()
    for c in range(32):
        lo = c * frames // 32
        hi = max(lo + 1, (c + 1) * frames // 32)
        part = pcm[lo * channels:min(hi, frames) * channels]
        cols += struct.pack("<bb", min(part) >> 8, max(part) >> 8)
    biggest = max(abs(min(pcm)), max(pcm))
    return base64.b64encode(bytes(cols)).decode("ascii"), round(2000 * math.log10(biggest / 32768))


def fake_columns(rng):
    """A waveform and peak without PCM, for pages without WAV files."""
    level = rng.uniform(0.05, 1.0)
    decay = rng.uniform(0.5, 8)
    cols = bytearray()
    for c in range(32):
        a = level * math.exp(-decay * c / 32) * rng.uniform(0.6, 1.0)
        cols += struct.pack("<bb", -int(a * 127), int(a * 127))
    return base64.b64encode(bytes(cols)).decode("ascii"), round(2000 * math.log10(max(level, 1e-3)))


def plan_archive(rng, count, first_id):
    """(pass, id) of count samples in extraction order: pass by pass, ids mostly rising within a pass."""
    passes = [1] * (count - count * 2 // 5) + [2] * (count // 4) + [3] * (count * 2 // 5 - count // 4)
    plan, next_id, current = [], first_id, 1
    for p in passes:
        if p != current:  # each pass starts at a round number past the ids of the one before
            current, next_id = p, max(first_id + 0x800 * (p - 1), (next_id + 0x100) & ~0xFF)
        plan.append([p, next_id])
        next_id += 1 + (rng.randint(1, 40) if rng.random() < 0.1 else 0)
    for k in range(0, len(plan) - 1, 7):  # a few neighbours swapped: sorting by id must change the order
        if plan[k][0] == plan[k + 1][0]:
            plan[k][1], plan[k + 1][1] = plan[k + 1][1], plan[k][1]
    return plan


def make(out, total, archive_count, with_wav, page_name):
    rng = random.Random(20240611)
    archives = archive_list(archive_count)
    weights = sum(a[3] for a in archives) or 1
    counts = [int(total * a[3] / weights) for a in archives]
    counts[0] += total - sum(counts)

    data_archives, rows, expect_archives = [], [], []
    pcm_of = []           # per sample: (rate, channels, pcm) or None
    first_with = {}       # (rate, channels, pcm bytes) -> index of the first sample with that audio
    candidates = []       # samples with plain audio, which a later one may repeat
    j = 0
    for a, ((name, path, first_id, _), count) in enumerate(zip(archives, counts)):
        stem = name.split(".")[0]
        folders = [f"wav/{stem}_{leaf}/" for leaf in PASS_FOLDERS]
        data_archives.append({"name": name, "path": path, "folders": folders})
        expect_samples = []
        for p, ident in plan_archive(rng, count, first_id):
            sid = f"{ident:08X}"
            rate = rng.choice([8000, 11025, 16000, 22050, 22050, 32000, 44100])
            channels = 2 if rng.random() < 0.2 else 1
            seconds = rng.choice([rng.uniform(0.05, 0.7)] * 6 + [rng.uniform(0.7, 2.0)] * 3 +
                                 [rng.uniform(2.0, 3.2)])
            if with_wav and rate > 16000 and seconds > 1.0:  # keeps the tree small
                rate = 11025
            frames = int(rate * seconds)
            flags = 0
            # Which case a sample shows depends on its number j over the whole page.
            special = {5: "silent+short", 12: "rate0"}.get(j)
            if j % 23 == 7:
                flags |= UNKNOWN_CODEC
            elif j % 17 == 3 or special == "silent+short":
                flags |= SILENT
            if (j % 19 == 5 or special == "silent+short") and not flags & UNKNOWN_CODEC:
                flags |= CUT_SHORT
            if j % 13 == 4:
                flags |= KEPT
            dup_of = None
            if j % 11 == 6 and j > 20 and not flags & (UNKNOWN_CODEC | SILENT | CUT_SHORT):
                if candidates:
                    dup_of = rng.choice(candidates)
                    _, _, _, rate, channels, frames = rows[dup_of][:6]
            if special == "rate0":
                rate, flags = 0, 0
                frames = 4000
            file = ""
            if j % 29 == 9:
                file = f"{sid} take #{j} é.wav"
            elif j % 29 == 10:
                file = sid + ".wav"
            given_name = NAMES[(j // 7) % len(NAMES)] if j % 7 == 2 else ""

            if flags & UNKNOWN_CODEC:
                pcm, frames_known, wave, peak = None, None, "", None
                frames = 0
            elif not with_wav:
                pcm, frames_known = None, frames
                if flags & SILENT:
                    wave, peak = "", None
                elif dup_of is not None:
                    wave, peak = rows[dup_of][9], rows[dup_of][6]
                else:
                    wave, peak = fake_columns(rng)
            else:
                frames_known = frames
                if flags & SILENT:
                    pcm = array("h", bytes(2 * frames * channels))
                elif dup_of is not None:
                    pcm = pcm_of[dup_of][2]
                else:
                    pcm = synthesize(rng, frames, rate or 8000, channels)
                    if flags & CUT_SHORT:  # the archive lacked the end: decoded as zeros
                        cut = frames * 3 // 5 * channels
                        pcm[cut:] = array("h", bytes(2 * (len(pcm) - cut)))
                wave, peak = columns_and_peak(pcm, frames, channels)

            same = -1
            if pcm is not None:
                key = (rate, channels, pcm.tobytes())
                same = first_with.setdefault(key, len(rows))
                same = -1 if same == len(rows) else same
            elif dup_of is not None:
                same = dup_of
            if flags == 0 and rate > 0 and same < 0:
                candidates.append(len(rows))
            rows.append([a, p, sid, rate, channels, frames, peak, flags, same, wave, file, given_name])
            pcm_of.append((rate, channels, pcm) if pcm is not None else None)

            wav_path = folders[p - 1] + (file or sid + ".wav")
            if with_wav:
                full = os.path.join(out, *wav_path.split("/"))
                os.makedirs(os.path.dirname(full), exist_ok=True)
                body = pcm.tobytes() if pcm is not None else b""
                if sys.byteorder != "little" and pcm is not None:
                    swapped = array("h", pcm)
                    swapped.byteswap()
                    body = swapped.tobytes()
                with open(full, "wb") as f:
                    f.write(wav_header(rate, channels, len(body)) + body)
            words = [word for bit, word in FLAG_WORDS if flags & bit] + (["same"] if same >= 0 else [])
            expect_samples.append({"id": sid, "pass": p, "folder": PASS_FOLDERS[p - 1], "sampleRate": rate,
                                   "channels": channels, "frames": frames_known, "path": wav_path, "flags": words,
                                   "name": given_name, "same": rows[same][2] if same >= 0 else None})
            j += 1
        expect_archives.append({"name": name, "samples": expect_samples})

    write_page(os.path.join(out, page_name),
               {"version": 1, "program": PROGRAM, "archives": data_archives}, rows)
    with open(os.path.join(out, "expect.json"), "w", encoding="utf-8") as f:
        json.dump({"page": page_name, "wav": with_wav, "archives": expect_archives}, f, ensure_ascii=False,
                  indent=1 if total <= 5000 else None)
        f.write("\n")


def write_page(path, head, rows):
    """The template with its marker replaced by the data block: one sample row a line, "<" as \\u003c."""
    with open(TEMPLATE, encoding="utf-8") as f:
        template = f.read()
    if template.count(MARKER) != 1:
        sys.exit(f"make_fixture: the template must hold the marker {MARKER} exactly once")
    dump = lambda value: json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    block = dump(head)[:-1] + ',"samples":[\n' + ",\n".join(dump(row) for row in rows) + "\n]}"
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(template.replace(MARKER, block.replace("<", "\\u003c")))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", help="folder to make (its contents are replaced)")
    parser.add_argument("--samples", type=int, default=300, help="number of samples (default 300)")
    parser.add_argument("--archives", type=int, default=4, help="number of archives (default 4)")
    parser.add_argument("--no-wav", action="store_true", help="write the page and expect.json only")
    parser.add_argument("--page", default="samples.html", help="the page's file name (default samples.html)")
    args = parser.parse_args()
    if os.path.isdir(os.path.join(args.out, "wav")):
        import shutil
        shutil.rmtree(os.path.join(args.out, "wav"))
    os.makedirs(args.out, exist_ok=True)
    make(args.out, args.samples, max(1, args.archives), not args.no_wav, args.page)


if __name__ == "__main__":
    main()
