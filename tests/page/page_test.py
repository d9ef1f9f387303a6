#!/usr/bin/python3
"""Opens an audition page from file:// in headless Chromium and checks it against EXPECT.json.

    page_test.py PAGE EXPECT.json [--no-wav] [--screenshot PNG] [--dark-screenshot PNG] [--export-names TSV]

EXPECT.json is a tarnwell JSON document (--json with --list, --test or an extraction) or what
make_fixture.py writes; see tests/page/README.md. The checks: each archive's rows (ids in order, headers
between archives), the names shown, the filter, sorting, the keys, playback through the shared audio element
(each sample's duration is frames / rate), names kept over a reload, names.tsv, virtual scrolling (a bounded
number of rows in the page; the end shows the last ids) and no error on the console. With --no-wav (a page
whose WAV files were not written) the checks that play audio are left out.

Prints one line per check and ends with "N passed, N failed"; the exit code is 1 when a check failed.
"""
import argparse
import json
import math
import os
import re
import shutil
import sys
import tempfile
import time
import traceback
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

# Up to this many samples every row is read by scrolling through the whole list; above it, a few positions.
FULL_READ_LIMIT = 5000
# The page keeps the rows in view and a few beyond: in a window 1000 pixels high (about 28 rows in view), never
# more elements than this in the list.
ROW_ELEMENT_BOUND = 80

NAN = float("nan")

# The keys the tests press: key -> (Windows virtual key code, text typed).
KEYS = {"ArrowDown": (40, ""), "ArrowUp": (38, ""), "Enter": (13, "\r"), "Escape": (27, ""), " ": (32, " "),
        "Backspace": (8, "")}
DOWN, UP, ENTER, ESCAPE, SPACE, BACKSPACE = "ArrowDown", "ArrowUp", "Enter", "Escape", " ", "Backspace"


# ---- What the page should show, computed from EXPECT.json ----

class Expect:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        # A tarnwell document lists files that could not be opened (kind null): the page has no section for them.
        self.archives = [a for a in doc["archives"] if a.get("kind", "plain") is not None]
        for archive in self.archives:
            stem = archive["name"].split(".")[0] + "_"
            for position, s in enumerate(archive["samples"], 1):
                s["archive"] = archive["name"]
                s["position"] = position
                s.setdefault("name", "")
                if "folder" not in s:
                    leaf = s.get("path", "").replace("\\", "/").split("/")[-2:-1] or [""]
                    s["folder"] = leaf[0][len(stem):] if leaf[0].startswith(stem) else leaf[0]
                s["words"] = flag_words(s)
        self.samples = [s for a in self.archives for s in a["samples"]]
        self.by_key = {(s["archive"], s["id"]): s for s in self.samples}

    def samples_by(self, key):
        """The sample of an (archive, id) pair."""
        return self.by_key[key]

    def flat(self, query="", sort=("pos", 1), names=None):
        """The list as the page lays it out: (archive, None) for a header, (archive, id) for a sample."""
        test = compile_filter(query, names)
        items = []
        for archive in self.archives:
            kept = [s for s in archive["samples"] if test is None or test(s)]
            if test is not None and not kept:
                continue
            key, direction = sort
            if key != "pos":
                kept.sort(key=lambda s: s["position"])
                kept.sort(key=lambda s: SORT_KEYS[key](s), reverse=direction < 0)
            items.append((archive["name"], None))
            items += [(archive["name"], s["id"]) for s in kept]
        return items


def flag_words(s):
    """The filter's flag words that hold for a sample, or None where EXPECT does not say."""
    if "flags" in s:
        return set(s["flags"])
    return None


def duration(s):
    rate, frames = s.get("sampleRate") or 0, s.get("frames")
    words = s["words"] or set()
    if rate <= 0 or frames is None or "unknown" in words:
        return NAN
    return frames / rate


def wav_path(s):
    return s.get("path", s["id"] + ".wav").replace("\\", "/")


def playable(s):
    return not math.isnan(duration(s))


def sort_duration(s):
    d = duration(s)
    return -math.inf if math.isnan(d) else d


SORT_KEYS = {"id": lambda s: s["id"], "duration": sort_duration}

TOKEN = re.compile(r'([-!]?)(?:"([^"]*)"?|(\S+))')
COMPARE = {"<": lambda a, b: a < b, "<=": lambda a, b: a <= b, ">": lambda a, b: a > b,
           ">=": lambda a, b: a >= b, "=": lambda a, b: abs(a - b) < 0.005}
FLAG_TESTS = {
    "silent": lambda s: "silent" in s["words"], "short": lambda s: "short" in s["words"],
    "cut": lambda s: "short" in s["words"], "unknown": lambda s: "unknown" in s["words"],
    "kept": lambda s: "kept" in s["words"], "same": lambda s: "same" in s["words"],
    "mono": lambda s: s["channels"] == 1, "stereo": lambda s: s["channels"] == 2,
}


def compile_filter(text, names=None):
    """The filter's documented meaning (tests/page/README.md), as a test of an EXPECT sample, or None."""
    name_of = (lambda s: names.get((s["archive"], s["id"]), s["name"])) if names else (lambda s: s["name"])

    def contains(word):
        return lambda s: (word.upper() in s["id"] or word in name_of(s).lower() or
                          word in s["archive"].lower() or word in s["folder"].lower())

    def term(word, quoted):
        w = word.lower()
        if quoted:
            return contains(w)
        m = re.fullmatch(r"(<=|>=|<|>|=)([0-9]+(?:[.,][0-9]*)?|[.,][0-9]+)(ms|s)?", w)
        if m:
            limit = float(m[2].replace(",", ".")) / (1000 if m[3] == "ms" else 1)
            return lambda s: not math.isnan(duration(s)) and COMPARE[m[1]](duration(s), limit)
        m = re.fullmatch(r"([0-9]+)hz", w)
        if m:
            return lambda s: s["sampleRate"] == int(m[1])
        m = re.fullmatch(r"(?:a|archive):(.*)", w)
        if m:
            return lambda s: m[1] in s["archive"].lower()
        if w == "named":
            return lambda s: name_of(s) != ""
        if w in FLAG_TESTS:
            return FLAG_TESTS[w]
        if re.fullmatch(r"[0-9a-f*?]+", w) and re.search(r"[*?]", w):
            pattern = re.compile(w.upper().replace("*", "[0-9A-F]*").replace("?", "[0-9A-F]"))
            return lambda s: pattern.fullmatch(s["id"]) is not None
        return contains(w)

    tests = []
    for m in TOKEN.finditer(text):
        negate, quoted = m[1] != "", m[2] is not None
        word = m[2] if quoted else m[3]
        if not word:
            continue
        test = term(word, quoted)
        tests.append((lambda t: lambda s: not t(s))(test) if negate else test)
    if not tests:
        return None
    return lambda s: all(t(s) for t in tests)


# ---- Driving the page ----

# Scrolls the list to each stop (fractions of its height, or every screen when null), waits for the page to
# render, and returns every sample row seen, the most elements the list held, and the rows fully in view at
# the last stop.
COLLECT = """
const [fractions, done] = arguments;
const list = document.getElementById("list");
const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
(async () => {
  const max = list.scrollHeight - list.clientHeight;
  const stops = [];
  if (fractions === null) {
    for (let y = 0; y < max; y += Math.max(100, list.clientHeight - 60)) stops.push(y);
    stops.push(max);
  } else {
    for (const f of fractions) stops.push(Math.round(f * max));
  }
  const rows = {};
  let most = 0, inView = [];
  for (const y of stops) {
    list.scrollTop = y;
    await frame();
    most = Math.max(most, document.querySelectorAll("#sizer > *").length);
    const box = list.getBoundingClientRect();
    inView = [];
    for (const el of document.querySelectorAll("#sizer > .sample")) {
      rows[el.getAttribute("aria-rowindex")] = [Number(el.dataset.archive), el.dataset.id,
                                                el.querySelector(".name input").value];
      const r = el.getBoundingClientRect();
      if (r.top >= box.top && r.bottom <= box.bottom + 1) inView.push(el.dataset.id);
    }
  }
  const result = {rows, most, inView, count: document.getElementById("count").textContent,
                  noMatch: !document.getElementById("no-match").hidden};
  list.scrollTop = 0;
  await frame();
  done(result);
})();
"""

WAIT_FRAMES = """
const done = arguments[0];
requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
"""

# Returns the id of the selected row and, when a path is given, waits until the shared player has the metadata
# of a file whose URL ends with "/" + that path.
WAIT_METADATA = """
const [want, done] = arguments;
const a = document.getElementById("player"), start = performance.now();
const row = document.querySelector("#sizer > .sample.selected");
const selected = row ? row.dataset.id : null;
(function poll() {
  const src = decodeURIComponent(a.currentSrc || a.src || "");
  if (want === null) return done({selected});
  if (src.endsWith("/" + want) && a.readyState >= 1 && isFinite(a.duration)) {
    return done({selected, duration: a.duration});
  }
  if (src.endsWith("/" + want) && a.error) return done({selected, error: a.error.code + " " + a.error.message});
  if (performance.now() - start > 8000) return done({selected, error: "timeout", src, readyState: a.readyState});
  setTimeout(poll, 5);
})();
"""

# Clicks the id of each row given ([archive index, id, path or null]) in turn, scrolling down to find it (from
# the top of the list with fromTop), and returns for each the selected row's id and (when a path is given) the
# duration the player loaded.
CLICK_EVERY_ROW = """
const [rows, fromTop, done] = arguments;
const list = document.getElementById("list"), a = document.getElementById("player");
const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
(async () => {
  const results = [];
  if (fromTop) {
    list.scrollTop = 0;
    await frame();
  }
  for (const [archive, id, want] of rows) {
    const selector = `#sizer > .sample[data-id="${id}"][data-archive="${archive}"]`;
    let el = document.querySelector(selector);
    for (let tries = 0; !el && tries < 3; tries++) {
      list.scrollTop += list.clientHeight / 2;
      await frame();
      el = document.querySelector(selector);
    }
    if (!el) return done(results.concat([{error: "no row"}]));
    el.querySelector(".id").click();
    const row = document.querySelector("#sizer > .sample.selected");
    const result = {selected: row ? row.dataset.id : null};
    const start = performance.now();
    while (want !== null) {
      const src = decodeURIComponent(a.currentSrc || a.src || "");
      if (src.endsWith("/" + want) && a.readyState >= 1 && isFinite(a.duration)) {
        result.duration = a.duration;
        break;
      }
      if (src.endsWith("/" + want) && a.error) { result.error = a.error.code + " " + a.error.message; break; }
      if (performance.now() - start > 5000) { result.error = "timeout"; result.src = src; break; }
      await sleep(2);
    }
    results.push(result);
    if (result.error) break;
  }
  a.pause();
  done(results);
})();
"""

# Scrolls the list until the row with the aria-rowindex given is rendered (estimating the distance from the
# rows in view), centres it and returns whether an element matches the selector given.
FIND_ROW = """
const [index, count, selector, done] = arguments;
const list = document.getElementById("list");
const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
(async () => {
  list.scrollTop = (index - 1) / count * list.scrollHeight - list.clientHeight / 2;
  for (let tries = 0; tries < 30; tries++) {
    await frame();
    const rendered = [...document.querySelectorAll("#sizer > [aria-rowindex]")].map(
      (el) => [Number(el.getAttribute("aria-rowindex")), el]).sort((x, y) => x[0] - y[0]);
    const hit = rendered.find(([k]) => k === index);
    if (hit) {
      hit[1].scrollIntoView({block: "center"});
      await frame();
      return done(document.querySelector(selector) !== null);
    }
    const [first, firstEl] = rendered[0], [last, lastEl] = rendered[rendered.length - 1];
    const perRow = (lastEl.getBoundingClientRect().top - firstEl.getBoundingClientRect().top) /
                   Math.max(1, last - first) || 30;
    list.scrollTop += (index - (index < first ? first : last)) * perRow;
  }
  done(false);
})();
"""

# Waits until the player plays past a time (or, with false, is paused: within half a second, well before the
# sample could end); returns its currentTime then.
WAIT_PLAYING = """
const [wantPlaying, after, done] = arguments;
const a = document.getElementById("player"), start = performance.now();
(function poll() {
  if (wantPlaying ? !a.paused && a.currentTime > after : a.paused) return done({time: a.currentTime, paused: a.paused});
  if (performance.now() - start > (wantPlaying ? 5000 : 500)) {
    return done({error: "timeout", time: a.currentTime, paused: a.paused});
  }
  setTimeout(poll, 10);
})();
"""


class PageTest:
    def __init__(self, page, expect, with_wav):
        self.url = Path(page).resolve().as_uri()
        self.expect = expect
        self.with_wav = with_wav
        self.browser = Browser(width=1400, height=1000)
        self.d = self.browser.driver
        self.downloads = tempfile.mkdtemp(prefix="tarnwell-downloads-")
        self.d.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.downloads})
        self.passed, self.failed, self.skipped = 0, 0, 0
        self.names = {}  # (archive, id) -> name typed in this run ("" for a cleared one)
        self._archive_names = None
        self.query, self.sort = "", ("pos", 1)  # what the page shows: filter and order

    # -- plumbing --

    def run(self, title, check):
        start = time.monotonic()
        try:
            note = check()
            self.passed += 1
            print(f"ok    {title}" + (f" ({note})" if note else "") + f" [{time.monotonic() - start:.1f} s]")
        except Skip as skip:
            self.skipped += 1
            print(f"skip  {title}: {skip}")
        except Exception as e:  # noqa: BLE001: every failure is reported, and the next check runs
            self.failed += 1
            if "script timeout" in str(e):  # says whether the page still draws frames
                print(f"FAIL  {title}: script timeout; {self.page_state()}")
            else:
                print(f"FAIL  {title}: {e}")
                if not isinstance(e, AssertionError):
                    traceback.print_exc()
            self.reset_view()

    def reset_view(self):
        """After a failed check: the whole list in extraction order, as every check expects to find it, so that
        one failure does not make the next checks fail too."""
        try:
            self.press(ESCAPE)
            self.set_filter("")
            pos = self.d.find_element(By.CSS_SELECTOR, '.colheads [data-sort="pos"]')
            sorted_by = self.d.execute_script(
                "return [...document.querySelectorAll('.colheads [aria-sort]')].some("
                "(el) => el.getAttribute('aria-sort') !== 'none')")
            # The page starts in extraction order with no column marked; a click on # from another column sorts
            # by it ascending, a click on # when it is the column reverses it.
            for _ in range(2):
                if not sorted_by or pos.get_attribute("aria-sort") == "ascending":
                    break
                pos.find_element(By.TAG_NAME, "button").click()
            self.frames()
        except Exception as e:  # noqa: BLE001: only a help for the checks that follow
            print(f"      (the page could not be reset: {type(e).__name__})")
        self.query, self.sort = "", ("pos", 1)

    def page_state(self):
        try:
            return self.d.execute_async_script("""
                const done = arguments[0];
                const timer = setTimeout(() => done(`no animation frame in 2 s, ${document.visibilityState}`), 2000);
                requestAnimationFrame(() => { clearTimeout(timer); done(`frames run, ${document.visibilityState}`); });
            """)
        except Exception as e:  # noqa: BLE001: only for the report
            return f"the page does not answer ({type(e).__name__})"

    def open(self):
        start = time.monotonic()
        self.d.get(self.url)
        self.wait(lambda: self.d.execute_script(
            "return performance.getEntriesByName('tarnwell-first-rows').length > 0 || "
            "document.querySelector('.empty:not([hidden])') !== null"), 60, "the first rows")
        return time.monotonic() - start

    def wait(self, condition, seconds, what):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.02)
        raise AssertionError(f"timed out waiting for {what}")

    def frames(self):
        self.d.execute_async_script(WAIT_FRAMES)

    def press(self, *keys):
        """Presses keys in the focused element as a person would (trusted events); the page has handled them
        when this returns."""
        for key in keys:
            code, text = KEYS.get(key) or (ord(key.upper()) if len(key) == 1 else 0, key)
            event = {"key": key, "code": key if key != " " else "Space", "windowsVirtualKeyCode": code}
            self.d.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyDown", "text": text, **event})
            self.d.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", **event})

    def type_text(self, text):
        """Types text into the focused element (input events as from a keyboard)."""
        if text:
            self.d.execute_cdp_cmd("Input.insertText", {"text": text})

    def archive_names(self):
        """The page's archives in the order of its data block (rows name theirs by index)."""
        if self._archive_names is None:
            self._archive_names = self.d.execute_script(
                "return JSON.parse(document.getElementById('tarnwell-data').textContent).archives.map(a => a.name)")
        return self._archive_names

    def collect(self, fractions=None):
        result = self.d.execute_async_script(COLLECT, fractions)
        names = self.archive_names()
        rows = {int(k): (names[v[0]], v[1], v[2]) for k, v in result["rows"].items()}
        return rows, result["most"], result["inView"], result["count"], result["noMatch"]

    def compare(self, rows, flat, whole):
        """Each row seen is the item the layout puts at its place; with whole, every sample row was seen."""
        for index, (archive, ident, _) in rows.items():
            k = index - 2
            assert 0 <= k < len(flat), f"row {index} ({archive} {ident}) is past the list's end ({len(flat)} items)"
            assert flat[k] == (archive, ident), f"row {index} is {archive} {ident}, expected {flat[k]}"
        if whole:
            wanted = {k + 2 for k, (_, ident) in enumerate(flat) if ident is not None}
            missing = sorted(wanted - set(rows))
            assert not missing, f"{len(missing)} rows never shown, first {flat[missing[0] - 2]}"

    def set_filter(self, text):
        self.d.execute_script("const box = document.querySelector('input[type=search]'); box.focus(); box.select()")
        self.press(BACKSPACE)
        self.type_text(text)
        value = self.d.execute_async_script(
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => "
            "done(document.querySelector('input[type=search]').value)))")
        assert value == text, f"the filter box holds {value!r}"
        self.query = text

    def check_list(self, query="", sort=("pos", 1)):
        flat = self.expect.flat(query, sort, self.names)
        whole = len(self.expect.samples) <= FULL_READ_LIMIT
        rows, most, in_view, count, no_match = self.collect(None if whole else [0, 0.1, 0.37, 0.5, 0.81, 0.99, 1])
        self.compare(rows, flat, whole)
        shown = sum(1 for _, ident in flat if ident is not None)
        assert no_match == (shown == 0 and compile_filter(query) is not None), \
            f"the note that nothing matches is {'shown' if no_match else 'hidden'} with {shown} rows"
        count = re.sub(r"[^0-9 ]", "", count).split()
        assert count and int(count[0]) == shown, f"the count says {count}, expected {shown}"
        last = [ident for _, ident in flat if ident is not None][-1:]
        assert last == in_view[-1:] or (last and last[0] in in_view), \
            f"at the end the rows in view are {in_view[-3:]}, expected the last id {last}"
        return rows, most, shown

    def row(self, archive, ident):
        """The row element of a sample, scrolled into view. The row's place in the list comes from the layout
        for the filter and order the page shows; the page is scrolled until that place is rendered."""
        flat = self.expect.flat(self.query, self.sort, self.names)
        index = flat.index((archive, ident)) + 2
        a = self.archive_names().index(archive)
        selector = f'#sizer > .sample[data-id="{ident}"][data-archive="{a}"][aria-rowindex="{index}"]'
        found = self.d.execute_async_script(FIND_ROW, index, len(flat) + 1, selector)
        assert found, f"no row for {archive} {ident} at {index}"
        return self.d.find_element(By.CSS_SELECTOR, selector)

    def edit(self, box, text):
        """Replaces what a text box holds by typing, then presses Enter."""
        box.click()
        self.d.execute_script("arguments[0].select()", box)
        self.press(BACKSPACE)
        self.type_text(text)
        self.press(ENTER)

    def selected(self):
        return self.d.execute_script(
            "const el = document.querySelector('#sizer > .sample.selected'); return el ? el.dataset.id : null")

    def player(self):
        return self.d.execute_script(
            "const a = document.getElementById('player');"
            "return {src: decodeURIComponent(a.currentSrc || ''), paused: a.paused, time: a.currentTime}")

    # -- the checks --

    def check_rows(self):
        rows, most, shown = self.check_list()
        assert most <= ROW_ELEMENT_BOUND, f"{most} elements in the list at once"
        for archive, ident, name in rows.values():
            want = next(s["name"] for s in self.expect.samples if s["archive"] == archive and s["id"] == ident)
            assert name == want, f"{archive} {ident} shows the name {name!r}, expected {want!r}"
        players = self.d.execute_script("return document.querySelectorAll('audio, video').length")
        assert players == 1, f"{players} media elements in the page: there must be one, shared by every row"
        how = "every row read" if len(self.expect.samples) <= FULL_READ_LIMIT else "rows read at 7 places"
        return f"{shown} rows, {how}, at most {most} elements in the list"

    def check_durations(self):
        """Clicks every row in turn: the shared player loads the row's file, whose duration is frames / rate."""
        if not self.with_wav:
            raise Skip("no WAV files")
        names = self.archive_names()
        wanted = [[names.index(a), i, self.expect.samples_by((a, i))] for a, i in self.expect.flat() if i is not None]
        rows = [[a, i, wav_path(s) if playable(s) else None] for a, i, s in wanted]
        got = []
        for start in range(0, len(rows), 40):  # in parts, so that no call of the script runs long
            got += self.d.execute_async_script(CLICK_EVERY_ROW, rows[start:start + 40], start == 0)
            if got and "error" in got[-1]:
                break
        assert len(got) == len(rows), f"{len(got)} rows of {len(rows)} clicked: {got[-1:]}"
        checked, worst = 0, 0.0
        for (_, ident, s), result in zip(wanted, got):
            assert "error" not in result, f"{ident}: {result}"
            assert result["selected"] == ident, f"clicking {ident} selected {result['selected']}"
            if playable(s):
                error = abs(result["duration"] - duration(s))
                assert error < 0.0015, f"{s['path']}: duration {result['duration']}, expected {duration(s)}"
                worst = max(worst, error)
                checked += 1
        return f"{checked} files, largest difference {worst * 1000:.3f} ms"

    def check_arrows_walk(self):
        """The down arrow selects each row in turn, over the header between two archives, and loads its file."""
        order = [(a, i) for a, i in self.expect.flat() if i is not None]
        first = max(0, len(self.expect.archives[0]["samples"]) - 8)
        walk = order[first:first + 16]
        self.row(*walk[0]).find_element(By.CSS_SELECTOR, ".id").click()
        for n, key in enumerate(walk):
            if n > 0:
                self.press(DOWN)
            s = self.expect.samples_by(key)
            want = wav_path(s) if playable(s) and self.with_wav else None
            got = self.d.execute_async_script(WAIT_METADATA, want)
            assert got["selected"] == s["id"], f"after {n} presses of the down arrow {got['selected']} is selected"
            assert "error" not in got, f"{want}: {got}"
        if not self.with_wav:  # the status line says which file is missing
            s = next(s for s in map(self.expect.samples_by, reversed(walk)) if playable(s))
            self.row(s["archive"], s["id"]).find_element(By.CSS_SELECTOR, ".id").click()
            self.wait(lambda: f"Cannot play {wav_path(s)}" in self.d.find_element(By.ID, "message").text, 5,
                      f"the status line to say that {wav_path(s)} is missing")
        return f"{len(walk)} rows"

    def click_longest(self, cell):
        """Clicks a cell of the longest sample that plays; returns the sample."""
        if not self.with_wav:
            raise Skip("no WAV files")
        s = max((s for s in self.expect.samples if playable(s)), key=duration)
        self.row(s["archive"], s["id"]).find_element(By.CSS_SELECTOR, cell).click()
        return s

    def check_click_plays(self):
        s = self.click_longest(".duration")
        got = self.d.execute_async_script(WAIT_PLAYING, True, 0.05)
        assert "error" not in got, f"clicking {s['id']} did not play it: {got}"
        assert self.player()["src"].endswith("/" + wav_path(s)), f"the player holds {self.player()['src']}"
        marked = self.d.execute_script(
            "return [...document.querySelectorAll('#sizer > .sample.playing')].map(el => el.dataset.id)")
        assert marked == [s["id"]], f"rows marked as playing: {marked}"
        assert s["id"] in self.d.find_element(By.ID, "now").text
        return f"{s['id']} at {got['time']:.2f} s"

    def check_space_and_arrows(self):
        s = self.click_longest(".id")
        self.d.execute_async_script(WAIT_PLAYING, True, 1.0)
        self.press(SPACE)
        got = self.d.execute_async_script(WAIT_PLAYING, False, 0)
        assert got["paused"], "space did not stop the sample"
        stopped_at = got["time"]
        self.press(SPACE)
        restarted_at = self.player()["time"]  # read at once: it has had little time to advance
        got = self.d.execute_async_script(WAIT_PLAYING, True, 0.02)
        assert "error" not in got, f"space did not play the sample again: {got}"
        assert restarted_at < stopped_at, f"space went on from {restarted_at} instead of the start"
        # The arrows move over the list as laid out, headers skipped.
        order = [(a, i) for a, i in self.expect.flat() if i is not None]
        k = order.index((s["archive"], s["id"]))
        self.press(UP)
        if k > 0:
            assert self.selected() == order[k - 1][1], f"up selected {self.selected()}, expected {order[k - 1][1]}"
            before = self.expect.samples_by(order[k - 1])
            if playable(before):
                got = self.d.execute_async_script(WAIT_METADATA, wav_path(before))
                assert "error" not in got, f"up did not load {wav_path(before)}: {got}"
        self.press(DOWN)
        assert self.selected() == s["id"], f"down selected {self.selected()}, expected {s['id']}"
        self.press(ESCAPE)
        assert self.d.execute_async_script(WAIT_PLAYING, False, 0)["paused"], "Escape did not stop playing"

    def check_typing_is_not_a_key(self):
        """Space and arrows typed in the filter or a name box are text, not the page's keys."""
        order = [(a, i) for a, i in self.expect.flat() if i is not None]
        self.row(*order[1]).find_element(By.CSS_SELECTOR, ".id").click()
        self.press(SPACE)  # space toggles: stop whatever plays
        if not self.player()["paused"]:
            self.press(SPACE)
        before = (self.selected(), self.player()["paused"])
        box = self.d.find_element(By.CSS_SELECTOR, "input[type=search]")
        box.click()
        self.press(*"a b n /")
        self.frames()
        assert self.player()["paused"] == before[1], "typing in the filter acted as keys"
        assert box.get_attribute("value") == "a b n /", f"the filter holds {box.get_attribute('value')!r}"
        self.set_filter("")
        assert (self.selected(), self.player()["paused"]) == before, "typing in the filter acted as keys"
        name = self.row(*order[1]).find_element(By.CSS_SELECTOR, ".name input")
        name.click()
        self.press(*" x y ")
        self.frames()
        assert (self.selected(), self.player()["paused"]) == before, "typing in a name box acted as keys"
        self.press(ESCAPE)  # undoes the typing
        self.frames()
        assert name.get_attribute("value") == self.expect.samples_by(order[1])["name"], "Escape did not undo"

    def check_filter(self):
        samples = self.expect.samples
        has_flags = all(s["words"] is not None for s in samples)
        named = [s["name"] for s in samples if s["name"]]
        middle = samples[len(samples) // 2]["id"]
        queries = [middle[:6].lower(), middle[:5] + "?" + middle[6] + "*", "mono", "stereo", "22050hz",
                   ">1.5s <3s", "<=500ms", ">=0,25 -stereo", "=" + f"{duration(samples[0]):.2f}",
                   f"a:{self.expect.archives[-1]['name'][:3].upper()}", f"-a:{self.expect.archives[0]['name']}",
                   "srd", "zzzz", "  "]
        if has_flags:
            queries += ["silent", "short", "cut", "unknown", "kept", "same", "-silent !kept", "named", "-named",
                        "silent short", "unknown >0s"]
        for name in named[:40]:
            if " " in name.strip():
                queries.append('"' + name.lower() + '"')
                queries.append("-" + name.split()[0].lower())
                break
        for name in named:
            if re.search(r"[^\x00-\x7f]", name):
                queries.append(name[:2].upper())
                break
        quick = len(samples) > FULL_READ_LIMIT
        for query in queries[:4] + queries[5:6] if quick else queries:
            self.set_filter(query)
            try:
                self.check_list(query)
            except AssertionError as e:
                raise AssertionError(f"filter {query!r}: {e}") from None
        # / goes to the filter; Enter or down there go back to the list and play the first match, also when
        # another match was selected before.
        for query in queries:
            matches = [key for key in self.expect.flat(query) if key[1] is not None]
            others = [key for key in matches if key[1] != matches[0][1]]  # told apart by their ids
            if others:
                break
        self.set_filter(query)
        first = self.expect.samples_by(matches[0])
        for key in (DOWN, ENTER):
            self.row(*others[-1]).find_element(By.CSS_SELECTOR, ".id").click()
            self.press("/")
            box = self.d.switch_to.active_element
            assert box.get_attribute("id") == "filter", "/ did not go to the filter"
            assert box.get_attribute("value") == query, f"/ left {box.get_attribute('value')!r} in the filter"
            self.press(key)
            assert self.selected() == first["id"], \
                f"{key} from the filter {query!r} selected {self.selected()}, expected the first match {first['id']}"
            assert self.d.switch_to.active_element.get_attribute("id") == "list", f"{key} did not go to the list"
            if playable(first) and self.with_wav:
                got = self.d.execute_async_script(WAIT_METADATA, wav_path(first))
                assert "error" not in got, f"{key} from the filter did not load {wav_path(first)}: {got}"
        self.press(ESCAPE)
        self.set_filter("")
        return f"{len(queries[:4] + queries[5:6] if quick else queries)} queries"

    def check_sort(self):
        columns = [("duration", "duration"), ("id", "id")]
        for key, label in columns[:1] if len(self.expect.samples) > FULL_READ_LIMIT else columns:
            header = self.d.find_element(By.CSS_SELECTOR, f'.colheads [data-sort="{key}"] button')
            header.click()
            self.frames()
            self.sort = (label, 1)
            self.check_list(sort=self.sort)
            header.click()
            self.frames()
            self.sort = (label, -1)
            self.check_list(sort=self.sort)
            sort = self.d.find_element(By.CSS_SELECTOR, f'.colheads [data-sort="{key}"]').get_attribute("aria-sort")
            assert sort == "descending", f"aria-sort is {sort}"
        self.d.find_element(By.CSS_SELECTOR, '.colheads [data-sort="pos"] button').click()
        self.frames()
        self.sort = ("pos", 1)
        self.check_list()

    def check_names_kept(self):
        """Names typed (and one given name cleared) stay over a reload; the same id in another archive keeps its own."""
        samples = self.expect.samples
        ids = {}
        for s in samples:
            ids.setdefault(s["id"], []).append(s)
        shared = next((group for group in ids.values() if len(group) > 1), None)
        target = shared[-1] if shared else samples[len(samples) // 3]
        given = next((s for s in samples if s["name"] and s is not target), None)
        typed = "Türklingel #2, \"ok\" <b>"

        box = self.row(target["archive"], target["id"]).find_element(By.CSS_SELECTOR, ".name input")
        self.edit(box, typed)
        self.names[(target["archive"], target["id"])] = typed
        # Down in a name box names the next sample.
        box = self.row(target["archive"], target["id"]).find_element(By.CSS_SELECTOR, ".name input")
        box.click()
        order = [(a, i) for a, i in self.expect.flat() if i is not None]
        after = order[order.index((target["archive"], target["id"])) + 1]
        self.press(DOWN)
        active = self.d.switch_to.active_element
        assert active.get_attribute("aria-label") == f"Name of {after[1]}", "down did not go to the next name"
        self.edit(active, "  next one  ")
        self.names[after] = "next one"
        if given:
            box = self.row(given["archive"], given["id"]).find_element(By.CSS_SELECTOR, ".name input")
            self.edit(box, "")
            self.names[(given["archive"], given["id"])] = ""

        self.browser.read_console()
        self.d.refresh()
        self.open()
        for (archive, ident), name in self.names.items():
            value = self.row(archive, ident).find_element(By.CSS_SELECTOR, ".name input").get_attribute("value")
            assert value == name, f"after a reload {archive} {ident} has the name {value!r}, expected {name!r}"
        if shared:
            other = shared[0]
            value = self.row(other["archive"], other["id"]).find_element(By.CSS_SELECTOR, ".name input")
            assert value.get_attribute("value") == other["name"], "a name given in one archive shows in another"
        self.set_filter("named")
        self.check_list("named")
        self.set_filter("")
        return f"{len(self.names)} names"

    def check_export(self):
        lines = ["# tarnwell names: archive\tid\tname"]
        for s in self.expect.samples:
            name = self.names.get((s["archive"], s["id"]), s["name"])
            if name:
                lines.append(f"{s['archive']}\t{s['id']}\t{name}")
        self.d.find_element(By.ID, "export").click()
        path = os.path.join(self.downloads, "names.tsv")
        self.wait(lambda: os.path.exists(path) and not any(f.endswith(".crdownload")
                                                           for f in os.listdir(self.downloads)), 10, "names.tsv")
        with open(path, "rb") as f:
            got = f.read().decode("utf-8")
        want = "\n".join(lines) + "\n"
        if got != want:
            got_lines, want_lines = got.split("\n"), want.split("\n")
            first = next(k for k in range(max(len(got_lines), len(want_lines)))
                         if k >= len(got_lines) or k >= len(want_lines) or got_lines[k] != want_lines[k])
            raise AssertionError(f"names.tsv differs at line {first + 1}: "
                                 f"{got_lines[first:first + 1]} against {want_lines[first:first + 1]}")
        return f"{len(lines) - 1} names"

    def check_colour_schemes(self):
        colours = {}
        for scheme in ["light", "dark"]:
            self.d.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                   {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
            self.frames()
            colours[scheme] = self.d.execute_script(
                "const s = getComputedStyle(document.body); return [s.backgroundColor, s.color]")
        self.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        assert colours["light"] != colours["dark"], f"the same colours in both schemes: {colours}"

    def check_console(self):
        self.browser.read_console()
        errors = [e for e in self.browser.console if e["level"] == "SEVERE"]
        if not self.with_wav:  # the browser's own line for each WAV file that is not there
            errors = [e for e in errors if not re.search(r"\.wav - Failed to load resource: net::ERR_FILE_NOT_FOUND",
                                                         e["message"])]
        assert not errors, f"{len(errors)} errors on the console, first: {errors[0]['message']}"
        return f"{len(self.browser.console)} console entries, no error"

    def check_self_contained(self):
        """The page has fetched nothing but WAV files beside it (no script, style, font or image from outside)."""
        fetched = self.d.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name)")
        base = self.url.rsplit("/", 1)[0] + "/"
        others = [url for url in fetched if not (url.startswith(base) and url.lower().endswith(".wav"))]
        assert not others, f"the page fetched {others[:3]}"
        return f"{len(fetched)} WAV files fetched, nothing else"

    def screenshot(self, path, dark):
        self.d.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})
        self.d.set_window_size(1400, 860)
        self.set_filter("")
        self.d.execute_script("document.getElementById('list').scrollTop = 0")
        self.frames()
        # The longest sample among the first rows plays while the picture is taken.
        first_rows = [self.expect.samples_by((a, i)) for a, i in self.expect.flat()[:16] if i is not None]
        s = max(first_rows, key=lambda s: duration(s) if playable(s) else 0)
        self.row(s["archive"], s["id"]).find_element(By.CSS_SELECTOR, ".id").click()
        self.d.execute_script("document.getElementById('list').scrollTop = 0")
        ActionChains(self.d).move_to_element(self.d.find_element(By.ID, "now")).perform()  # no row hovered
        time.sleep(0.4)
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        self.d.save_screenshot(path)
        self.press(ESCAPE)
        self.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        self.d.set_window_size(1400, 1000)

    def close(self):
        self.browser.close()


class Skip(Exception):
    pass


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("page")
    parser.add_argument("expect")
    parser.add_argument("--no-wav", action="store_true", help="the WAV files are not there: do not play")
    parser.add_argument("--screenshot", help="save a screenshot (light colours) as this PNG")
    parser.add_argument("--dark-screenshot", help="save a screenshot in dark colours as this PNG")
    parser.add_argument("--export-names", help="keep the names.tsv that Export names saved as this file")
    args = parser.parse_args()

    test = PageTest(args.page, Expect(args.expect), not args.no_wav)
    try:
        seconds = test.open()
        print(f"opened {args.page} ({len(test.expect.samples)} samples) in {seconds:.2f} s")
        test.run("each archive's rows, in order, with their names", test.check_rows)
        test.run("a click on each row loads its file: duration = frames / rate", test.check_durations)
        test.run("the down arrow walks the rows and loads each file", test.check_arrows_walk)
        test.run("a click plays the row", test.check_click_plays)
        test.run("space stops and plays again; up and down move and play", test.check_space_and_arrows)
        test.run("typing in the filter or a name box is not a key of the page", test.check_typing_is_not_a_key)
        test.run("the filter", test.check_filter)
        test.run("sorting by a column, then again reversed", test.check_sort)
        test.run("names typed stay over a reload", test.check_names_kept)
        test.run("Export names writes names.tsv", test.check_export)
        if args.export_names:
            shutil.copyfile(os.path.join(test.downloads, "names.tsv"), args.export_names)
        test.run("light and dark colour schemes", test.check_colour_schemes)
        test.run("nothing fetched but the WAV files", test.check_self_contained)
        if args.screenshot:
            test.run(f"screenshot {args.screenshot}", lambda: test.screenshot(args.screenshot, False))
        if args.dark_screenshot:
            test.run(f"screenshot {args.dark_screenshot}", lambda: test.screenshot(args.dark_screenshot, True))
        test.run("no error on the console", test.check_console)
    finally:
        test.close()
    summary = f"{test.passed} passed, {test.failed} failed"
    print(summary + (f", {test.skipped} skipped" if test.skipped else ""))
    sys.exit(1 if test.failed else 0)


if __name__ == "__main__":
    main()
