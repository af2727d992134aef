#!/usr/bin/env python3
"""Runs the Python example of the README's "Headless and scripting" section, exactly as it stands there.
Usage: readme_example.py README.md <tarvel executable> <folder with the ROM images>"""
import re
import subprocess
import sys
import tempfile

readme, tarvel, roms = sys.argv[1:4]
text = open(readme, encoding="utf-8").read()
section = re.search(r"^## Headless and scripting\n(.*?)(?=^## )", text, re.S | re.M)
block = section and re.search(r"^```python\n(.*?)^```", section.group(1), re.S | re.M)
if not block:
    sys.exit("no Python example in the README's Headless and scripting section")
with tempfile.NamedTemporaryFile("w", suffix=".py") as example:
    example.write(block.group(1))
    example.flush()
    run = subprocess.run([sys.executable, example.name, tarvel, roms], stdout=subprocess.PIPE, text=True,
                         timeout=120)
print(run.stdout, end="")
if run.returncode != 0 or "sum: 55" not in run.stdout:
    sys.exit(f"the example failed (status {run.returncode})")
