"""Headless Chromium through Debian's chromium-driver and python3-selenium, for the page's tests and measures."""
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# No network here: without the background-networking switches Chromium keeps trying connections that fail.
# The last three keep timers and animation frames running at full speed whatever the window's state.
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--autoplay-policy=no-user-gesture-required", "--disable-background-timer-throttling",
         "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"]


class Browser:
    """A Chromium with a fresh profile, removed on close. width x height is the window's size."""

    def __init__(self, width=1400, height=900, dark=False):
        self.profile = tempfile.mkdtemp(prefix="tarnwell-page-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in FLAGS:
            options.add_argument(flag)
        options.add_argument(f"--user-data-dir={self.profile}")
        options.add_argument(f"--window-size={width},{height}")
        if dark:
            options.add_argument("--force-dark-mode")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(30)
        self.console = []  # every console entry read so far

    def read_console(self):
        entries = self.driver.get_log("browser")
        self.console += entries
        return entries

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
