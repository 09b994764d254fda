#!/usr/bin/env python3
"""Checks the DLL's export table and imports.

Exports: the demangled names in the DLL's export table must equal the lines of
expected/*.txt, no more and no less. Imports: only Windows' own DLLs."""
import argparse
import glob
import os
import re
import subprocess
import sys

# DLLs that belong to Windows itself.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "gdi32.dll",
    "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll", "secur32.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "version.dll", "wininet.dll", "ws2_32.dll", "userenv.dll", "bcrypt.dll",
}


def read_expected(folder):
    names = set()
    for path in sorted(glob.glob(os.path.join(folder, "*.txt"))):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    names.add(line)
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--cxxfilt", required=True)
    ap.add_argument("--dll", required=True)
    ap.add_argument("--expected", required=True)
    args = ap.parse_args()

    dump = subprocess.run([args.objdump, "-p", args.dll], check=True,
                          capture_output=True, text=True).stdout

    raw = []
    in_table = False
    for line in dump.splitlines():
        if "[Ordinal/Name Pointer] Table" in line:
            in_table = True
            continue
        if in_table:
            m = re.match(r"\s*\[\s*\d+\]\s+(\S+)", line)
            if not m:
                if raw:
                    in_table = False
                continue
            raw.append(m.group(1))
    demangled = subprocess.run([args.cxxfilt, "--no-strip-underscore"], input="\n".join(raw), check=True,
                               capture_output=True, text=True).stdout.split("\n")
    actual = {d.strip() for d in demangled if d.strip()}

    imports = {m.group(1).lower() for m in re.finditer(r"DLL Name:\s*(\S+)", dump)}

    expected = read_expected(args.expected)
    ok = True
    for name in sorted(expected - actual):
        print(f"missing export: {name}")
        ok = False
    for name in sorted(actual - expected):
        print(f"unexpected export: {name}")
        ok = False
    for dll in sorted(imports - SYSTEM_DLLS):
        print(f"import from a non-system DLL: {dll}")
        ok = False
    print(f"{len(actual)} exports, imports: {', '.join(sorted(imports))}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
