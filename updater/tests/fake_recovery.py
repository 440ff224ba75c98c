#!/usr/bin/env python3
"""A stand-in for the phone's recovery: runs a package's updater program under
qemu-arm in a chroot that looks like the phone (a /proc/mtd naming the partitions,
/dev/mtd/mtdN as plain files), and collects what it says over the pipe.

Used by the ctest cases and by install_in_qemu.sh.
"""
import dataclasses
import os
import shutil
import subprocess
import sys
import time
import zipfile

BINARY_ENTRY = "META-INF/com/google/android/update-binary"
SKIP = 77  # ctest's SKIP_RETURN_CODE


def skip_reason():
    """Why the emulated install cannot run here, or None."""
    if os.geteuid() != 0:
        return "the emulated install needs root (chroot)"
    if not shutil.which("qemu-arm-static"):
        return "qemu-arm-static is missing (Debian package qemu-user-static)"
    return None


@dataclasses.dataclass
class Partition:
    name: str
    index: int
    size: int = 0x40000
    erase_size: int = 0x20000
    fill: bytes = b"\x00"      # what the device file holds before the install
    device: str = "/dev/mtd/mtd"  # or "/dev/mtd" for the flat layout
    content: bytes = None      # or exactly what it holds (a phone installed before)


@dataclasses.dataclass
class Result:
    returncode: int
    lines: list
    stderr: str
    root: str
    partitions: dict           # name -> bytes after the install
    times: list = dataclasses.field(default_factory=list)  # seconds from the start, per line

    def printed(self):
        """The texts of the ui_print commands (bare ones left out)."""
        return [l[len("ui_print "):] for l in self.lines if l.startswith("ui_print ")]


def default_partitions():
    return [Partition("boot", 0), Partition("recovery", 1), Partition("logo", 3)]


def binary_from_package(package, dest):
    with zipfile.ZipFile(package) as z, open(dest, "wb") as out:
        out.write(z.read(BINARY_ENTRY))
    os.chmod(dest, 0o755)


def make_root(root, package, binary, partitions, package_path="/package.zip"):
    if os.path.exists(root):
        shutil.rmtree(root)
    for d in ("proc", "tmp", "dev/mtd", "sdcard"):
        os.makedirs(os.path.join(root, d))
    shutil.copy(shutil.which("qemu-arm-static"), os.path.join(root, "qemu-arm-static"))
    shutil.copy(binary, os.path.join(root, "update-binary"))
    os.chmod(os.path.join(root, "update-binary"), 0o755)
    if package is not None:
        dest = os.path.join(root, package_path.lstrip("/"))
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        shutil.copy(package, dest)
    lines = ["dev:    size   erasesize  name"]
    for p in partitions:
        lines.append(f'mtd{p.index}: {p.size:08x} {p.erase_size:08x} "{p.name}"')
        path = os.path.join(root, p.device.lstrip("/") + str(p.index))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write((p.fill * p.size)[:p.size] if p.content is None else p.content)
    with open(os.path.join(root, "proc/mtd"), "w") as f:
        f.write("\n".join(lines) + "\n")


def run(binary, package, root, partitions=None, args=None, strace=False, timeout=120,
        package_path="/package.zip", card=None, prepare=None):
    """Installs package (None: no package file at all) with binary; args are the
    updater's arguments after the program name, with {fd} for the pipe's number.
    package_path is where the recovery finds the package; card (a folder) is copied
    to the chroot's /sdcard first, so that earlier backups are there; prepare(root)
    runs once the chroot is made."""
    partitions = default_partitions() if partitions is None else partitions
    make_root(root, package, binary, partitions, package_path)
    if card is not None and os.path.isdir(card):
        shutil.copytree(card, os.path.join(root, "sdcard"), dirs_exist_ok=True)
    if prepare:
        prepare(root)
    r, w = os.pipe()
    args = ["3", "{fd}", package_path] if args is None else args
    argv = [a.replace("{fd}", str(w)) for a in args]
    cmd = ["chroot", root, "/qemu-arm-static", "-cpu", "arm926"]
    if strace:
        cmd.append("-strace")
    cmd += ["/update-binary"] + argv
    err_path = os.path.join(os.path.dirname(os.path.abspath(root)),
                            os.path.basename(root) + ".stderr")
    started = time.monotonic()
    with open(err_path, "wb") as err:
        proc = subprocess.Popen(cmd, pass_fds=[w], stdin=subprocess.DEVNULL,
                                stdout=err, stderr=err)
    os.close(w)
    data = b""
    times = []
    with os.fdopen(r, "rb") as pipe:
        while True:
            chunk = pipe.read1(65536)
            if not chunk:
                break
            now = time.monotonic() - started
            times += [now] * chunk.count(b"\n")
            data += chunk
    rc = proc.wait(timeout=timeout)
    with open(err_path, "r", errors="replace") as f:
        stderr = f.read()
    after = {}
    for p in partitions:
        with open(os.path.join(root, p.device.lstrip("/") + str(p.index)), "rb") as f:
            after[p.name] = f.read()
    lines = data.decode("utf-8", errors="replace").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return Result(rc, lines, stderr, root, after, times[:len(lines)])


def main():
    import argparse
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("packages", nargs="+", metavar="PACKAGE")
    ap.add_argument("outdir")
    ap.add_argument("--binary", help="updater program (default: each package's own)")
    ap.add_argument("--partition-size", type=lambda s: int(s, 0), default=0x40000)
    args = ap.parse_args()
    reason = skip_reason()
    if reason:
        print("SKIP:", reason)
        return SKIP
    os.makedirs(args.outdir, exist_ok=True)
    card = os.path.join(args.outdir, "card")
    if os.path.exists(card):
        shutil.rmtree(card)
    parts = default_partitions()
    for p in parts:
        p.size = args.partition_size if p.name == "logo" else p.size
    all_lines = []
    # One phone for all the packages: the partitions and the memory card carry over.
    for package in args.packages:
        binary = args.binary
        if not binary:
            binary = os.path.join(args.outdir, "update-binary")
            binary_from_package(package, binary)
        root = os.path.join(args.outdir, "root")
        res = run(binary, package, root, parts, card=card,
                  package_path="/sdcard/" + os.path.basename(package))
        shutil.copytree(os.path.join(root, "sdcard"), card, dirs_exist_ok=True)
        for p in parts:
            p.content = res.partitions[p.name]
        all_lines += res.lines
        print("install:", package)
        for line in res.lines:
            print("pipe:", line)
        print("exit code:", res.returncode)
        if res.returncode != 0:
            break
    with open(os.path.join(args.outdir, "pipe.txt"), "w") as f:
        f.write("\n".join(all_lines) + "\n")
    logo = res.partitions["logo"]
    with open(os.path.join(args.outdir, "logo-partition.img"), "wb") as f:
        f.write(logo)
    if res.returncode != 0:
        return 1
    with zipfile.ZipFile(args.packages[-1]) as z:
        image = z.read("logo_new.img")
    if logo[:len(image)] != image:
        print("FAIL: the logo partition does not hold logo_new.img")
        return 1
    print(f"OK: the logo partition holds logo_new.img ({len(image)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
