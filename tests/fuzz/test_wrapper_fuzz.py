"""The short, seeded run of the wrapper fuzzer that is part of the test command.

Every function of the method table gets the same argument tuples on every run
(seed 1), then threads drive a fixed set of random sequences on live cameras.
PYCORV_WRAPPER_FUZZ_SECONDS caps the time (default 60); scripts/fuzz.sh runs
it longer and with other seeds.
"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def test_no_call_crashes_hangs_or_breaks_the_call_protocol(tmp_path):
    seconds = os.environ.get("PYCORV_WRAPPER_FUZZ_SECONDS", "60")
    report_path = tmp_path / "report.json"
    done = subprocess.run(
        [
            sys.executable,
            os.path.join(HERE, "wrapper_fuzz.py"),
            "--seed",
            "1",
            "--seconds",
            seconds,
            "--calls-per-function",
            "24",
            "--max-sequences",
            "100",
            "--report",
            str(report_path),
        ],
        capture_output=True,
        text=True,
        timeout=float(seconds) + 240,
    )
    report = json.loads(report_path.read_text())
    assert report["calls"] > 0 and report["sequences"] > 0, done.stdout + done.stderr
    assert report["findings"] == [], done.stdout[-6000:]
    assert done.returncode == 0, done.stdout[-3000:] + done.stderr[-3000:]
