#!/usr/bin/python3
"""Measures the audition page at game scale: page bytes per sample and how soon it shows, in headless Chromium.

    measure.py [--rounds N] [--keep DIR]

For 3,000 and 100,000 samples (pages from make_fixture.py --no-wav) it prints: the bytes per sample beyond the
fixed part (the page of the same archives with no sample), against the budget of 200; the first contentful
paint and the time until the list's first rows exist (performance marks, from the start of navigation);
how long the page takes to filter and to sort everything; the time per frame while scrolling 120 pixels (a
wheel) and a screen (the scroll bar dragged) per frame; and the JavaScript heap afterwards. Medians of the rounds, each in a fresh browser.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BUDGET = 200  # bytes of page per sample

# After the first rows: scrolls 120 pixels per frame (a mouse wheel) and then a screen per frame (dragging the
# scroll bar), 120 frames each, then times a filter and a sort that touch every sample.
PROBE = """
const done = arguments[0];
const list = document.getElementById("list"), box = document.getElementById("filter");
const frame = () => new Promise((r) => requestAnimationFrame(r));
const median = (values) => values.sort((x, y) => x - y)[values.length >> 1];
async function scroll(step) {
  const frames = [];
  await frame();
  let last = performance.now();
  for (let n = 0; n < 120; n++) {
    list.scrollTop += step;
    await frame();
    const now = performance.now();
    frames.push(now - last);
    last = now;
  }
  return median(frames);
}
(async () => {
  const paint = performance.getEntriesByName("first-contentful-paint")[0];
  const rows = performance.getEntriesByName("tarnwell-first-rows")[0];
  const wheel = await scroll(120);
  const drag = await scroll(list.clientHeight);
  let start = performance.now();
  box.value = "silent";
  box.dispatchEvent(new Event("input"));
  await frame();
  await frame();
  const filter = performance.now() - start;
  box.value = "";
  box.dispatchEvent(new Event("input"));
  await frame();
  await frame();
  start = performance.now();
  document.querySelector('.colheads [data-sort="duration"] button').click();
  const sort = performance.now() - start;
  done({paint: paint ? paint.startTime : null, rows: rows ? rows.startTime : null, filter, sort, wheel, drag,
        elements: document.querySelectorAll("#sizer > *").length,
        heap: performance.memory ? performance.memory.usedJSHeapSize : null});
})();
"""


def make(folder, samples, archives):
    subprocess.run([sys.executable, os.path.join(HERE, "make_fixture.py"), folder, "--samples", str(samples),
                    "--archives", str(archives), "--no-wav"], check=True)
    return os.path.join(folder, "samples.html")


def measure(page, rounds):
    results = []
    for _ in range(rounds):
        browser = Browser(width=1400, height=900)
        try:
            d = browser.driver
            d.set_script_timeout(120)
            d.get(Path(page).resolve().as_uri())
            d.execute_async_script("""
                const done = arguments[0];
                (function poll() {
                  if (performance.getEntriesByName("tarnwell-first-rows").length) return done();
                  setTimeout(poll, 10);
                })();""")
            results.append(d.execute_async_script(PROBE))
            errors = [e for e in browser.read_console() if e["level"] == "SEVERE"]
            if errors:
                sys.exit(f"measure: console error: {errors[0]['message']}")
        finally:
            browser.close()
    return {key: statistics.median(r[key] for r in results) if results[0][key] is not None else None
            for key in results[0]}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--keep", help="make the pages in this folder and keep them (default: a temporary one)")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="tarnwell-measure-")

    rows = []
    for samples, archives in [(3000, 4), (100000, 8)]:
        empty = os.path.getsize(make(os.path.join(work, f"empty-{archives}"), 0, archives))
        page = make(os.path.join(work, f"page-{samples}"), samples, archives)
        size = os.path.getsize(page)
        per_sample = (size - empty) / samples
        m = measure(page, args.rounds)
        rows.append((samples, size, empty, per_sample, m))

    print(f"{'samples':>8} | {'page':>10} | {'fixed':>7} | {'B/sample':>8} | {'x budget':>8} | {'FCP ms':>7} | "
          f"{'rows ms':>7} | {'filter ms':>9} | {'sort ms':>7} | {'wheel ms':>8} | {'drag ms':>7} | "
          f"{'rows in DOM':>11} | {'heap MB':>7}")
    print("-" * 136)
    for samples, size, empty, per_sample, m in rows:
        heap = f"{m['heap'] / 1e6:.1f}" if m["heap"] else "-"
        print(f"{samples:>8} | {size:>10} | {empty:>7} | {per_sample:>8.1f} | {per_sample / BUDGET:>8.2f} | "
              f"{m['paint']:>7.0f} | {m['rows']:>7.0f} | {m['filter']:>9.0f} | {m['sort']:>7.0f} | "
              f"{m['wheel']:>8.1f} | {m['drag']:>7.1f} | {m['elements']:>11} | {heap:>7}")
    print(f"(medians of {args.rounds} rounds; FCP and rows: from the start of navigation; wheel and drag: median "
          f"frame while scrolling 120 px or a screen per frame; 'x budget': bytes per sample over {BUDGET})")


if __name__ == "__main__":
    main()
