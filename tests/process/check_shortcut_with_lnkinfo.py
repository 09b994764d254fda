#!/usr/bin/env python3
"""Reads a shortcut made by ZH_PROCESS::CreateDesktopIcon with lnkinfo, a .lnk
reader independent of the Windows shell.

Runs the shortcut test that creates the shortcut, with ZEMBO_LNK_COPY_DIR set
to a temporary folder; the test copies the .lnk there and writes the target
it expects into expected.txt. The shortcut must name that target as its local
path and as its working directory, and carry nothing else (no arguments,
description or icon)."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

CREATE_TEST = "DesktopShortcut.CreatedOnTheUserDesktopPointingAtVimbraBesideTheHost"
NOT_SET = ["command line arguments", "description", "icon location"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wine", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--lnkinfo", required=True)
    args = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix="zembo_lnk_") as folder:
        env = dict(os.environ, ZEMBO_LNK_COPY_DIR="Z:" + folder.replace("/", "\\"))
        run = subprocess.run([args.wine, args.exe, "--gtest_filter=" + CREATE_TEST], env=env)
        if run.returncode != 0:
            print("the shortcut test failed")
            return 1
        with open(os.path.join(folder, "expected.txt"), encoding="utf-8") as f:
            expected = f.read().strip()
        info = subprocess.run([args.lnkinfo, os.path.join(folder, "shortcut.lnk")],
                              check=True, capture_output=True, text=True).stdout

    fields = dict(re.findall(r"^\s*(Local path|Working directory)\s*:\s*(.*?)\s*$", info, re.M))
    ok = True
    for name in ("Local path", "Working directory"):
        if fields.get(name) != expected:
            print(f"{name}: {fields.get(name)!r}, expected {expected!r}")
            ok = False
    for item in NOT_SET:
        if re.search(r"Contains an? %s string" % item, info):
            print(f"the shortcut carries a {item}")
            ok = False
    if not ok:
        print(info)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
