#!/usr/bin/env python3
"""Archives exchanged between the DLL and other ZIP implementations.

The DLL runs under Wine through zip_peer_tool.exe; Info-ZIP zip/unzip and
Python's zipfile run on the host. Every file lives in a temporary folder."""
import argparse
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib
from pathlib import Path

ARGS = None
PASSWORD = "Pa55w0rd"
NON_ASCII = "caf\u00e9 cr\u00e8me.txt"


def win(path):
    """The host path as Wine sees it through drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


def host_env():
    env = dict(os.environ)
    env["LC_ALL"] = "C.UTF-8"
    return env


def dll(*args):
    """Runs one export through the tool; returns its result code."""
    # A file, not a pipe: Wine's helper processes may keep inherited handles
    # open long after the tool has ended.
    with tempfile.TemporaryFile() as errors:
        done = subprocess.run([ARGS.wine, ARGS.tool, *args], env=host_env(),
                              stdin=subprocess.DEVNULL, stdout=errors, stderr=errors,
                              timeout=120)
        if done.returncode == 90:
            errors.seek(0)
            raise AssertionError("tool refused its arguments: " +
                                 errors.read().decode(errors="replace"))
    return done.returncode


def run(*command, cwd=None):
    return subprocess.run(list(command), cwd=cwd, env=host_env(), capture_output=True,
                          timeout=120)


def sample_files():
    rng = random.Random(7)
    noise = bytes(rng.getrandbits(8) for _ in range(150_000))
    return {
        "empty.txt": b"",
        "text.txt": b"hello, archive\r\n" * 50,
        "sample.bin": noise + b"compressible " * 10_000,
        NON_ASCII: "non-ASCII name".encode(),
    }


def write_tree(root, files):
    for name, data in files.items():
        path = Path(root, *name.split("/"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


def read_tree(root):
    """Every file below root as {relative name with '/': bytes}, and folders."""
    files, folders = {}, set()
    for path in Path(root).rglob("*"):
        rel = path.relative_to(root).as_posix()
        if path.is_dir():
            folders.add(rel)
        else:
            files[rel] = path.read_bytes()
    return files, folders


class TempCase(unittest.TestCase):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="zembo-zip-peer-"))
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)


class DllWritesPeersRead(TempCase):
    def test_archives_list_test_and_extract_in_unzip_and_zipfile(self):
        files = sample_files()
        write_tree(self.tmp / "in", files)
        for password in (None, PASSWORD):
            with self.subTest(password=password):
                archive = self.tmp / f"dll-{password}.zip"
                sources = [win(self.tmp / "in" / name) for name in files]
                self.assertEqual(0, dll("zip", win(archive), password or "-", *sources))

                with zipfile.ZipFile(archive) as z:
                    self.assertEqual(list(files), z.namelist())
                    pwd = password.encode() if password else None
                    for info in z.infolist():
                        self.assertEqual(zipfile.ZIP_DEFLATED, info.compress_type)
                        self.assertEqual(not info.filename.isascii(), bool(info.flag_bits & 0x800),
                                         "bit 11 exactly for names outside ASCII")
                        self.assertEqual(bool(password), bool(info.flag_bits & 0x1))
                        self.assertEqual(files[info.filename], z.read(info, pwd=pwd))
                    if password:
                        # The header check is one byte, so 1 wrong password in 256 passes it
                        # and fails later, in inflation or the CRC check.
                        with self.assertRaises((RuntimeError, zipfile.BadZipFile, zlib.error)):
                            z.read("sample.bin", pwd=b"not the password")
                        with self.assertRaises(RuntimeError):
                            z.read("text.txt")

                pw = ["-P", password] if password else []
                listed = run(ARGS.unzip, "-Z1", str(archive))
                self.assertEqual(0, listed.returncode, listed.stderr)
                self.assertEqual(list(files), listed.stdout.decode().splitlines())
                tested = run(ARGS.unzip, "-t", *pw, str(archive))
                self.assertEqual(0, tested.returncode, tested.stdout + tested.stderr)
                out = self.tmp / f"unzip-{password}"
                done = run(ARGS.unzip, "-q", *pw, "-d", str(out), str(archive))
                self.assertEqual(0, done.returncode, done.stdout + done.stderr)
                self.assertEqual((files, set()), read_tree(out))

    def test_entry_name_is_the_text_after_the_last_backslash_or_slash(self):
        write_tree(self.tmp, {"d1/a.txt": b"1", "d2/a.txt": b"2", "d3/b.txt": b"3"})
        slashed = win(self.tmp / "d3").replace("\\", "/") + "/b.txt"
        archive = self.tmp / "names.zip"
        self.assertEqual(0, dll("zip", win(archive), "-", win(self.tmp / "d1" / "a.txt"),
                                win(self.tmp / "d2" / "a.txt"), slashed))
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(["a.txt", "a.txt", "b.txt"], [i.filename for i in z.infolist()])
            self.assertEqual([b"1", b"2", b"3"], [z.read(i) for i in z.infolist()])


class PeersWriteDllReads(TempCase):
    def extract(self, archive, password=None, result=0):
        out = self.tmp / "out"
        self.assertEqual(result, dll("unzip", win(archive), win(out), password or "-"))
        return read_tree(out)

    def test_infozip_archives_extract_byte_for_byte(self):
        # Info-ZIP zip stores names as raw bytes without bit 11, which the
        # format reads as code page 437: only ASCII names here.
        content = {k: v for k, v in sample_files().items() if k.isascii()}
        content["sub/deep/nested.txt"] = b"nested"
        everything = (["-r"], ["."])
        # Each case: the zip runs (options, files) that make the archive, the
        # password given to the DLL and the files the archive holds encrypted.
        cases = [
            ("plain", [everything], None, set()),
            ("password", [(["-r", "-P", PASSWORD], ["."])], PASSWORD, set(content)),
            ("a password on a plain archive", [everything], PASSWORD, set()),
            ("a password on a mixed archive",
             [(["-P", PASSWORD], ["sample.bin"]), (["-r"], [".", "-x", "sample.bin"])],
             PASSWORD, {"sample.bin"}),
        ]
        for why, runs, password, encrypted in cases:
            with self.subTest(why):
                src = self.tmp / ("src-" + why.replace(" ", "-"))
                write_tree(src, content)
                archive = self.tmp / "infozip.zip"
                archive.unlink(missing_ok=True)
                for options, names in runs:
                    made = run(ARGS.zip, "-q", *options, str(archive), *names, cwd=src)
                    self.assertEqual(0, made.returncode, made.stderr)
                with zipfile.ZipFile(archive) as z:
                    self.assertEqual(encrypted, {i.filename for i in z.infolist()
                                                 if i.flag_bits & 0x1})
                shutil.rmtree(self.tmp / "out", ignore_errors=True)
                got, folders = self.extract(archive, password)
                self.assertEqual(content, got)
                self.assertEqual({"sub", "sub/deep"}, folders)
        with self.subTest("no password on a mixed archive"):
            # The last archive above: its encrypted entry fails, the plain ones
            # are extracted all the same.
            shutil.rmtree(self.tmp / "out", ignore_errors=True)
            got, folders = self.extract(archive, None, result=1)
            self.assertEqual({k: v for k, v in content.items() if k != "sample.bin"}, got)
            self.assertEqual({"sub", "sub/deep"}, folders)

    def test_zipfile_archives_extract_byte_for_byte(self):
        files = sample_files()

        class Unseekable(io.RawIOBase):
            """A stream, so zipfile writes sizes after the data."""
            def __init__(self):
                self.data = bytearray()

            def writable(self):
                return True

            def write(self, b):
                self.data += b
                return len(b)

        stream = Unseekable()
        cases = [
            ("deflated", lambda a: zipfile.ZipFile(a, "w", zipfile.ZIP_DEFLATED)),
            ("stored", lambda a: zipfile.ZipFile(a, "w", zipfile.ZIP_STORED)),
            ("streamed", lambda a: zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED)),
        ]
        for why, open_archive in cases:
            with self.subTest(why):
                archive = self.tmp / f"zipfile-{why}.zip"
                with open_archive(archive) as z:
                    for name, data in files.items():
                        with z.open(name, "w") as entry:
                            entry.write(data)
                if why == "streamed":
                    archive.write_bytes(stream.data)
                shutil.rmtree(self.tmp / "out", ignore_errors=True)
                self.assertEqual((files, set()), self.extract(archive))

    def test_entry_of_an_unsupported_method_fails_and_is_not_written(self):
        archive = self.tmp / "bzip2.zip"
        with zipfile.ZipFile(archive, "w") as z:
            z.writestr(zipfile.ZipInfo("bzip2.txt"), b"squeezed " * 100,
                       compress_type=zipfile.ZIP_BZIP2)
            z.writestr(zipfile.ZipInfo("deflated.txt"), b"plain " * 100,
                       compress_type=zipfile.ZIP_DEFLATED)
        self.assertEqual(({"deflated.txt": b"plain " * 100}, set()),
                         self.extract(archive, result=1))

    def test_crafted_names_extract_only_entries_inside_the_folder(self):
        box = self.tmp / "box"
        box.mkdir()
        drive_c = Path(os.environ["WINEPREFIX"], "drive_c")
        # Components of dots and blanks only climb under Wine or Windows: the
        # deepest climbs far past the drive's root.
        escaping = ["zembo-zip-dots1.txt", "zembo-zip-dots2.txt", "zembo-zip-dots3.txt",
                    "zembo-zip-dots4.txt", "zembo-zip-dots5.txt"]
        for folder in (self.tmp, *self.tmp.parents):
            for name in escaping:
                self.addCleanup(Path(folder, name).unlink, missing_ok=True)
        unsafe = ["..\\evil1.txt", "../evil2.txt", "/abs1.txt", "\\abs2.txt",
                  "C:\\zembo-zip-drive.txt", "C:zembo-zip-drive2.txt", "sub/../../evil3.txt",
                  "a\\..\\..\\evil4.txt", ".../" + escaping[0], "...\\" + escaping[1],
                  ".. /" + escaping[2], "ok/. ./" + escaping[3],
                  "x/" + ".../" * 12 + escaping[4]]
        safe = {"a\\..\\b.txt": "b.txt", "ok/./inner.txt": "ok/inner.txt",
                "..a/kept.txt": "..a/kept.txt"}
        archive = box / "crafted.zip"
        with zipfile.ZipFile(archive, "w") as z:
            for name in unsafe + list(safe):
                z.writestr(zipfile.ZipInfo(name), name.encode())
        out = box / "out"
        self.assertEqual(0, dll("unzip", win(archive), win(out), "-"))
        got, folders = read_tree(out)
        self.assertEqual({path: name.encode() for name, path in safe.items()}, got)
        self.assertEqual({"ok", "..a"}, folders)
        self.assertEqual(["crafted.zip", "out"], sorted(p.name for p in box.iterdir()))
        self.assertEqual(["box"], sorted(p.name for p in self.tmp.iterdir()))
        for folder in self.tmp.parents:
            for name in escaping:
                self.assertFalse(Path(folder, name).exists(), f"{name} in {folder}")
        self.assertFalse((drive_c / "zembo-zip-drive.txt").exists())
        self.assertFalse((drive_c / "zembo-zip-drive2.txt").exists())


    def test_an_entry_whose_crc_does_not_hold_fails_and_keeps_the_existing_file(self):
        data = b"stored bytes that only the CRC checks " * 10
        archive = self.tmp / "damaged.zip"
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_STORED) as z:
            z.writestr("damaged.txt", data)
            z.writestr("intact.txt", b"intact")
        raw = bytearray(archive.read_bytes())
        raw[raw.index(data) + len(data) // 2] ^= 0x20
        archive.write_bytes(bytes(raw))
        for existing in (None, b"old"):
            with self.subTest(existing=existing):
                shutil.rmtree(self.tmp / "out", ignore_errors=True)
                expected = {"intact.txt": b"intact"}
                if existing is not None:
                    write_tree(self.tmp / "out", {"damaged.txt": existing})
                    expected["damaged.txt"] = existing
                self.assertEqual((expected, set()), self.extract(archive, result=1))

    def test_an_archive_of_only_names_outside_the_folder_succeeds_and_writes_nothing(self):
        box = self.tmp / "box"
        box.mkdir()
        archive = box / "outside.zip"
        with zipfile.ZipFile(archive, "w") as z:
            for name in ("../zembo-zip-out1.txt", "/zembo-zip-out2.txt", ".../zembo-zip-out3.txt",
                         "C:\\zembo-zip-out4.txt"):
                z.writestr(zipfile.ZipInfo(name), b"outside")
        self.assertEqual(0, dll("unzip", win(archive), win(box / "out"), "-"))
        self.assertEqual(["outside.zip"], sorted(p.name for p in box.iterdir()))
        self.assertEqual(["box"], sorted(p.name for p in self.tmp.iterdir()))

    def test_folders_with_trailing_blanks_hold_their_files(self):
        names = {"a /b.txt": "a/b.txt", "c  /d.txt": "c/d.txt", "e/f /g.txt": "e/f/g.txt",
                 "h. /i.txt": "h/i.txt"}
        archive = self.tmp / "blanks.zip"
        with zipfile.ZipFile(archive, "w") as z:
            for name in names:
                z.writestr(zipfile.ZipInfo(name), name.encode())
        self.assertEqual(({path: name.encode() for name, path in names.items()},
                          {"a", "c", "e", "e/f", "h"}), self.extract(archive))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--wine", "--tool", "--zip", "--unzip"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
