#!/bin/sh
# Installs update packages the way the phone's recovery does, under qemu-arm: each
# package's own updater program runs on it in a chroot whose /proc/mtd names a
# 256 KiB "logo" partition backed by a plain file, with the package on the memory card
# as /sdcard/NAME. Several packages are installed one after another on the same phone:
# the partitions and the card (with the updater's backups in
# /sdcard/u830logo-backup/) carry over. Exits 0 when every install succeeded and the
# partition holds the last package's logo_new.img byte for byte; 77 when it cannot run
# here (not root, no qemu-arm-static).
#   install_in_qemu.sh PACKAGE... OUTDIR
# OUTDIR receives root/ (the chroot), card/ (the memory card after the last install),
# pipe.txt (the commands sent to the recovery) and logo-partition.img.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 PACKAGE... OUTDIR" >&2
  exit 2
fi
exec python3 "$(dirname "$0")/fake_recovery.py" "$@"
