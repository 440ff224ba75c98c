#ifndef UPDATER_BACKUP_H
#define UPDATER_BACKUP_H

/* A copy of a partition on the memory card, made and checked before the partition is
   written, so that a phone owner can always go back to what the phone showed before. */

#include <stddef.h>
#include <stdint.h>

#include "error.h"
#include "flash_writer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The folder that the backups go to, inside the package's folder. */
#define BACKUP_DIR_NAME "u830logo-backup"
/* File names are <partition>-NNNN.img; numbers above this are refused. */
#define BACKUP_MAX_NUMBER 99999999u
#define BACKUP_PATH_MAX   512

struct backup_target {
    /* The folder that holds the package (the directory part of the recovery's package
       path); the backup goes to its subfolder BACKUP_DIR_NAME. */
    const char *card_dir;
    void *ctx;
    /* Told once the backup is saved and checked, before anything is written. */
    void (*saved)(void *ctx, const char *partition, const char *path);
    /* Called after the file is synced and before it is read back; NULL on the phone.
       Tests change the file here to see the check catch it. */
    void (*before_check)(void *ctx, const char *path);
};

/* The directory part of a path as a folder name: "/sdcard/a.supk" -> "/sdcard",
   "/a.supk" -> "/", "a.supk" -> ".". -1 when it does not fit into out. */
int backup_card_dir_of(const char *package, char *out, size_t out_size);

/* Saves what the flash writer would read back as the partition's content: its good
   blocks in order, bad blocks skipped as the writer skips them (so the file, written
   back by the writer, lands where it came from). The file is the next free
   <partition>-NNNN.img in the backup folder, created exclusively, synced with its
   folder, read back and checked; its path goes to path. On failure nothing of the
   file is left, the partition was only read, and err says why (-1). */
int backup_flash_partition(const struct flash_partition *part, const char *partition,
                           const struct backup_target *target, char path[BACKUP_PATH_MAX],
                           struct upd_error *err);

/* The same for a device that is not MTD (a block device or a plain file): its first
   size bytes, or all of it when it is shorter. */
int backup_plain_device(int fd, uint64_t size, const char *partition,
                        const struct backup_target *target, char path[BACKUP_PATH_MAX],
                        struct upd_error *err);

#ifdef __cplusplus
}
#endif

#endif
