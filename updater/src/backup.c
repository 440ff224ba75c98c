/*
 * Copies a partition to a numbered image file on the memory card before it is overwritten. Both
 * public entry points wrap their device in a dump_reader, whose next callback hands out the
 * content piece by piece, and both funnel into make_backup. make_backup creates the folder and an
 * exclusively created file, streams the pieces while summing size and CRC-32, syncs the file and
 * the folder, and reads the file back to verify it. On any failure it deletes what it created and
 * wraps the reason into the screen message.
 */
#include "backup.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "io_util.h"

/* Piece size for plain devices, and so also the buffer size for them. */
#define PLAIN_CHUNK 65536u

/* The partition's content in the order the writer lays an image out, piece by piece:
   next returns the bytes of the next piece, 0 at the end, or -1 with err. */
struct dump_reader {
    void *ctx;
    uint32_t chunk; /* the largest piece */
    long (*next)(void *ctx, uint8_t *buf, struct upd_error *err);
};

struct flash_cursor {
    const struct flash_partition *part;
    /* Byte offset of the next block to look at; a multiple of erase_size, since it starts at 0 and
       grows by it. */
    uint32_t offset;
};

/* Returns whole erase blocks and skips blocks the device calls bad, as flash_write_image skips
   them. For example, with 128 KiB blocks and block 1 bad, successive calls return blocks 0, 2, 3
   and so on, each 131072 bytes long. */
static long flash_next(void *ctx, uint8_t *buf, struct upd_error *err)
{
    struct flash_cursor *c = ctx;
    const struct flash_partition *part = c->part;
    for (; c->offset < part->size; c->offset += part->erase_size) {
        int bad = part->ops->is_bad(part->dev, c->offset);
        if (bad < 0) {
            upd_error_set(err, "cannot ask whether the block at 0x%x is bad", (unsigned)c->offset);
            return -1;
        }
        if (bad)
            continue;
        if (part->ops->read(part->dev, c->offset, buf, part->erase_size) != 0) {
            upd_error_set(err, "cannot read the partition at 0x%x: %s", (unsigned)c->offset,
                          strerror(errno));
            return -1;
        }
        /* Moves past the block just read, since the loop's own increment does not run on return. */
        c->offset += part->erase_size;
        return (long)part->erase_size;
    }
    return 0;
}

struct plain_cursor {
    int fd;
    uint64_t size, pos;
};

/* Hands out 64 KiB pieces up to size. For example, size 100000 gives 65536, then 34464, then 0. */
static long plain_next(void *ctx, uint8_t *buf, struct upd_error *err)
{
    struct plain_cursor *c = ctx;
    if (c->pos >= c->size)
        return 0;
    uint64_t left = c->size - c->pos;
    uint32_t want = left < PLAIN_CHUNK ? (uint32_t)left : PLAIN_CHUNK;
    long n = read_at(c->fd, c->pos, buf, want);
    if (n < 0) {
        upd_error_set(err, "cannot read the partition at %llu: %s", (unsigned long long)c->pos,
                      strerror(errno));
        return -1;
    }
    /* A short read makes the next call return 0, so the backup holds only the bytes the device
       has. */
    if ((uint32_t)n < want)
        c->size = c->pos + (uint64_t)n; /* the device ends here */
    c->pos += (uint64_t)n;
    return n;
}

/* The recovery's screen shows this; its font has ASCII only. */
static void backup_failed(struct upd_error *err, const struct upd_error *why)
{
    /* %.300s bounds the reason so the fixed text after it still fits the 384-byte upd_error. */
    upd_error_set(err, "Backup failed: %.300s.\nNothing was written; the phone is unchanged.",
                  why->text);
}

int backup_card_dir_of(const char *package, char *out, size_t out_size)
{
    const char *slash = strrchr(package, '/');
    /* A slash at index 0 keeps "/", no slash gives ".", and otherwise the text before the last
       slash is kept. For example, "dir/x.supk" has its slash at 3, so len is 3 and the result is
       "dir". */
    size_t len = !slash ? 1 : slash == package ? 1 : (size_t)(slash - package);
    const char *from = !slash ? "." : package;
    /* len + 1 leaves room for the terminator. Since len is at least 1, out_size 0 or 1 always
       fails. */
    if (len + 1 > out_size)
        return -1;
    memcpy(out, from, len);
    out[len] = '\0';
    return 0;
}

/* Partition names come from the script: nothing in them may lead out of the folder. */
static void file_stem(const char *partition, char *out, size_t out_size)
{
    size_t n = 0;
    /* Copies at most out_size - 1 characters. Anything other than letters, digits, '-', '_' and
       '.' becomes '_', so "boot/../x" becomes "boot_.._x", one name with no slash. */
    for (const char *p = partition; *p && n + 1 < out_size; p++) {
        char ch = *p;
        int plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '.';
        out[n++] = plain ? ch : '_';
    }
    out[n] = '\0';
    /* An empty name would make files named "-NNNN.img"; the fixed stem "partition" replaces it. */
    if (n == 0)
        snprintf(out, out_size, "partition");
}

/* NNNN of "<stem>-NNNN.img" (any letter case: the card's FAT ignores it), or 0. */
static unsigned long number_of(const char *name, const char *stem)
{
    size_t len = strlen(stem);
    /* The stem must match regardless of case and be followed by '-'. For stem "boot",
       "BOOT-0012.IMG" gives 12. */
    if (strncasecmp(name, stem, len) != 0 || name[len] != '-')
        return 0;
    const char *p = name + len + 1;
    unsigned long v = 0;
    int digits = 0;
    /* At most nine digits are read, so v stays below one billion. A tenth digit is left at p,
       fails the ".img" comparison, and the name counts as 0, as does "boot-.img". */
    for (; *p >= '0' && *p <= '9' && digits < 9; p++, digits++)
        v = v * 10 + (unsigned long)(*p - '0');
    if (digits == 0 || strcasecmp(p, ".img") != 0)
        return 0;
    return v;
}

/* One past the highest number in the folder, so that the numbers tell the order in
   which the backups were made even after some of them were deleted. */
static int first_candidate(const char *dir, const char *stem, unsigned long *out,
                           struct upd_error *err)
{
    DIR *d = opendir(dir);
    if (!d) {
        upd_error_set(err, "cannot read the folder %s: %s", dir, strerror(errno));
        return -1;
    }
    /* A folder with no matching names leaves highest at 0, so the first candidate is 1. */
    unsigned long highest = 0;
    struct dirent *e;
    /* readdir returns NULL both at the end and on error; only errno, cleared before each call,
       tells the two apart. */
    errno = 0;
    while ((e = readdir(d)) != NULL) {
        unsigned long n = number_of(e->d_name, stem);
        if (n > highest)
            highest = n;
        errno = 0;
    }
    int failed = errno;
    closedir(d);
    if (failed) {
        upd_error_set(err, "cannot read the folder %s: %s", dir, strerror(failed));
        return -1;
    }
    *out = highest + 1;
    return 0;
}

/* Creates the next free name exclusively: a backup is never written over another one,
   not even by a second updater that found the same number at the same time. */
static int create_backup_file(const char *dir, const char *stem, char path[BACKUP_PATH_MAX],
                              struct upd_error *err)
{
    unsigned long n;
    if (first_candidate(dir, stem, &n, err) != 0)
        return -1;
    /* Walks up from the first candidate while names exist. For example, with boot-0003.img present
       it tries 4, and if another process took 4 in the meantime, it tries 5. */
    for (; n <= BACKUP_MAX_NUMBER; n++) {
        /* %04lu pads to four digits at least; 12345 gives boot-12345.img. */
        int len = snprintf(path, BACKUP_PATH_MAX, "%s/%s-%04lu.img", dir, stem, n);
        if (len < 0 || len >= BACKUP_PATH_MAX) {
            upd_error_set(err, "the folder's name is too long: %.200s", dir);
            return -1;
        }
        /* O_EXCL fails with EEXIST instead of opening an existing file, which is what moves the
           loop on. */
        int fd = open(path, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            upd_error_set(err, "cannot create %s: %s", path, strerror(errno));
            return -1;
        }
    }
    /* Reached only when the candidates pass BACKUP_MAX_NUMBER. */
    upd_error_set(err, "no free file name left in %s", dir);
    return -1;
}

/* Some file systems cannot sync a folder; the file's own sync has its data then. */
static int sync_folder(const char *dir, struct upd_error *err)
{
    int fd = open(dir, O_RDONLY);
    if (fd < 0) {
        upd_error_set(err, "cannot open the folder %s: %s", dir, strerror(errno));
        return -1;
    }
    int rc = fsync(fd);
    /* errno is saved before close can change it. */
    int why = errno;
    close(fd);
    /* Only EINVAL is forgiven; any other sync error fails the backup. */
    if (rc != 0 && why != EINVAL) {
        upd_error_set(err, "cannot sync the folder %s: %s", dir, strerror(why));
        return -1;
    }
    return 0;
}

/* Reads the whole file from the card (not from the kernel's cache, where the page
   cache lets go of it) and compares its length and checksum with what was written. */
static int check_file(int fd, const char *path, uint8_t *buf, uint32_t chunk, uint64_t size,
                      uLong crc, struct upd_error *err)
{
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    /* The fadvise result is ignored, since it is only a hint. The file is then reread from its
       start through the same descriptor. */
    if (lseek(fd, 0, SEEK_SET) != 0) {
        upd_error_set(err, "cannot read %s back: %s", path, strerror(errno));
        return -1;
    }
    uint64_t seen = 0;
    uLong sum = crc32(0L, Z_NULL, 0);
    for (;;) {
        /* A read shorter than chunk marks the end. A file whose size is an exact multiple of chunk
           ends with one more read of 0 bytes. */
        long n = read_full(fd, buf, chunk);
        if (n < 0) {
            upd_error_set(err, "cannot read %s back: %s", path, strerror(errno));
            return -1;
        }
        sum = crc32(sum, buf, (uInt)n);
        seen += (uint64_t)n;
        if ((uint32_t)n < chunk)
            break;
    }
    /* Both totals must match the ones make_backup summed while writing. */
    if (seen != size || sum != crc) {
        upd_error_set(err, "%s does not read back as it was written", path);
        return -1;
    }
    return 0;
}

/* Shared body of both backups. Every failure jumps to done with its reason in why; the cleanup
   there unlinks only a file this call created and removes only a folder it made. */
static int make_backup(struct dump_reader *reader, const char *partition,
                       const struct backup_target *target, char path[BACKUP_PATH_MAX],
                       struct upd_error *err)
{
    /* why collects the raw reason; err is written only by backup_failed, and so only on failure. */
    struct upd_error why = {{0}};
    char dir[BACKUP_PATH_MAX], stem[64];
    const char *base = target->card_dir;
    size_t base_len = strlen(base);
    /* A slash is added only when card_dir lacks one, so "/sdcard" and "/sdcard/" both give
       "/sdcard/u830logo-backup". */
    int len = snprintf(dir, sizeof dir, "%s%s%s", base,
                       base_len && base[base_len - 1] == '/' ? "" : "/", BACKUP_DIR_NAME);
    file_stem(partition, stem, sizeof stem);
    /* Cleared first because the cleanup at done unlinks whatever path names. */
    path[0] = '\0';

    int fd = -1, made_dir = 0, rc = -1;
    uint8_t *buf = NULL;
    if (len < 0 || (size_t)len >= sizeof dir) {
        upd_error_set(&why, "the package's folder name is too long");
        goto done;
    }
    /* made_dir marks the folder as new so that a failed backup removes it; an existing folder is
       left alone. */
    if (mkdir(dir, 0777) == 0)
        made_dir = 1;
    else if (errno != EEXIST) {
        upd_error_set(&why, "cannot create the folder %s: %s", dir, strerror(errno));
        goto done;
    }
    /* One buffer the size of the reader's largest piece serves reading, writing and the later
       read-back. */
    buf = malloc(reader->chunk);
    if (!buf) {
        upd_error_set(&why, "out of memory");
        goto done;
    }
    fd = create_backup_file(dir, stem, path, &why);
    if (fd < 0) {
        path[0] = '\0'; /* not ours to remove */
        goto done;
    }

    uint64_t size = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    /* Size and CRC come from the bytes written, so the check compares the file against what the
       reader delivered. */
    for (;;) {
        long n = reader->next(reader->ctx, buf, &why);
        if (n < 0)
            goto done;
        if (n == 0)
            break;
        if (write_all(fd, buf, (size_t)n) != 0) {
            upd_error_set(&why, "cannot write %s: %s", path, strerror(errno));
            goto done;
        }
        crc = crc32(crc, buf, (uInt)n);
        size += (uint64_t)n;
    }
    /* The file is synced first, then its folder so that the new entry lasts as well, both before
       the read-back. */
    if (fsync(fd) != 0) {
        upd_error_set(&why, "cannot sync %s: %s", path, strerror(errno));
        goto done;
    }
    if (sync_folder(dir, &why) != 0)
        goto done;
    /* The hook runs after both syncs and before the check, so any change it makes must be caught
       by check_file. */
    if (target->before_check)
        target->before_check(target->ctx, path);
    if (check_file(fd, path, buf, reader->chunk, size, crc, &why) != 0)
        goto done;
    /* close can report a write error, so its result is checked. fd is cleared first so that the
       cleanup does not close it twice. */
    int closed = close(fd);
    fd = -1;
    if (closed != 0) {
        upd_error_set(&why, "cannot close %s: %s", path, strerror(errno));
        goto done;
    }
    rc = 0;
done:
    free(buf);
    /* The file, any new folder and path are all undone before the message is built, so a caller
       never gets the path of a partial file. */
    if (rc != 0) {
        if (fd >= 0)
            close(fd);
        if (path[0])
            unlink(path);
        if (made_dir)
            rmdir(dir);
        path[0] = '\0';
        backup_failed(err, &why);
        return -1;
    }
    /* saved runs only after every step above succeeded. */
    if (target->saved)
        target->saved(target->ctx, partition, path);
    return 0;
}

int backup_flash_partition(const struct flash_partition *part, const char *partition,
                           const struct backup_target *target, char path[BACKUP_PATH_MAX],
                           struct upd_error *err)
{
    struct upd_error why;
    /* Image size 0 always fits, so this checks only the block geometry; a broken table stops the
       backup before anything is read. */
    if (flash_check_fit(part, 0, &why) != 0) {
        backup_failed(err, &why);
        return -1;
    }
    struct flash_cursor cursor = {part, 0};
    /* Each piece is one erase block, so the buffer is one block. */
    struct dump_reader reader = {&cursor, part->erase_size, flash_next};
    return make_backup(&reader, partition, target, path, err);
}

int backup_plain_device(int fd, uint64_t size, const char *partition,
                        const struct backup_target *target, char path[BACKUP_PATH_MAX],
                        struct upd_error *err)
{
    /* The reader stops at size or at the device's end, whichever comes first. */
    struct plain_cursor cursor = {fd, size, 0};
    struct dump_reader reader = {&cursor, PLAIN_CHUNK, plain_next};
    return make_backup(&reader, partition, target, path, err);
}
