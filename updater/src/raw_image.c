/*
 * Finds a named partition in the text of /proc/mtd, opens its device and writes an image file into
 * it. raw_image_write reads the table, looks the name up, opens the image and compares its size
 * with the listed one before the device is opened, trying two device directories in order. A
 * successful MEMGETINFO ioctl selects the MTD path, where flash_partition holds mtd_flash_ops and
 * a pointer to the local descriptor that every op dereferences; the ioctl's errors for a non-MTD
 * file select the plain writer. Both paths refuse an image that does not fit, back the partition
 * up, and only then write.
 */
#include "raw_image.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "io_util.h"
#include "mtd_abi.h"

/* /proc/mtd of a phone lists a dozen partitions; more than this is not /proc/mtd. */
#define MAX_TABLE 65536

/* The device is tried under the first prefix, then the second, with the index appended: index 3
   gives /dev/mtd/mtd3, then /dev/mtd3. */
const struct mtd_places mtd_system_places = {
    "/proc/mtd",
    {"/dev/mtd/mtd", "/dev/mtd"},
};

/* Reads hexadecimal digits up to the first non-digit; fails with no digits or a value past 32
   bits, and moves *p only on success. "00100000" gives 0x100000. */
static int parse_hex(const char **p, const char *end, uint32_t *out)
{
    const char *s = *p;
    uint64_t v = 0;
    int digits = 0;
    for (; s < end; s++, digits++) {
        int d;
        if (*s >= '0' && *s <= '9')
            d = *s - '0';
        else if (*s >= 'a' && *s <= 'f')
            d = *s - 'a' + 10;
        else if (*s >= 'A' && *s <= 'F')
            d = *s - 'A' + 10;
        else
            break;
        v = v * 16 + (unsigned)d;
        if (v > 0xffffffffu)
            return -1;
    }
    if (digits == 0)
        return -1;
    *out = (uint32_t)v;
    *p = s;
    return 0;
}

static void skip_blanks(const char **p, const char *end)
{
    while (*p < end && (**p == ' ' || **p == '\t'))
        (*p)++;
}

/* One line: mtdN: SIZE ERASESIZE "NAME" */
static int parse_line(const char *s, const char *end, const char *name,
                      struct mtd_partition_info *out)
{
    /* A line that does not start with "mtd", such as a heading, is refused, and mtd_find_partition
       moves on to the next. */
    if (end - s < 4 || memcmp(s, "mtd", 3) != 0)
        return -1;
    s += 3;
    unsigned long index = 0;
    int digits = 0;
    for (; s < end && *s >= '0' && *s <= '9'; s++, digits++) {
        index = index * 10 + (unsigned)(*s - '0');
        /* Caps the index at four digits so the running sum stays small. */
        if (index > 9999)
            return -1;
    }
    if (digits == 0 || s >= end || *s != ':')
        return -1;
    s++;
    uint32_t size, erase_size;
    skip_blanks(&s, end);
    if (parse_hex(&s, end, &size) != 0)
        return -1;
    skip_blanks(&s, end);
    if (parse_hex(&s, end, &erase_size) != 0)
        return -1;
    skip_blanks(&s, end);
    if (s >= end || *s != '"')
        return -1;
    s++;
    const char *close = memchr(s, '"', (size_t)(end - s));
    if (!close)
        return -1;
    size_t len = (size_t)(close - s);
    /* The length check makes the match exact: "boot" does not match a partition named "boot2".
       Text after the closing quote is ignored. */
    if (len != strlen(name) || memcmp(s, name, len) != 0)
        return -1;
    /* out is filled only after every check passed, so a failed search leaves it untouched. */
    out->index = (unsigned)index;
    out->size = size;
    out->erase_size = erase_size;
    return 0;
}

int mtd_find_partition(const char *table, size_t len, const char *name,
                       struct mtd_partition_info *out)
{
    const char *p = table, *end = table + len;
    while (p < end) {
        const char *nl = memchr(p, '\n', (size_t)(end - p));
        const char *line_end = nl ? nl : end;
        if (parse_line(p, line_end, name, out) == 0)
            return 0;
        /* A last line without a newline is still parsed. */
        p = nl ? nl + 1 : end;
    }
    return -1;
}

/* ---- the MTD character device ---- */

static int mtd_is_bad(void *dev, uint32_t offset)
{
    /* The ioctl takes the offset as a 64-bit value through a pointer. */
    int64_t pos = offset;
    int r = ioctl(*(int *)dev, UPDATER_MEMGETBADBLOCK, &pos);
    if (r < 0)
        return errno == EOPNOTSUPP ? 0 : -1; /* NOR flash has no bad blocks */
    return r > 0;
}

static int mtd_erase(void *dev, uint32_t offset, uint32_t len)
{
    struct updater_erase_info e = {offset, len};
    return ioctl(*(int *)dev, UPDATER_MEMERASE, &e) < 0 ? -1 : 0;
}

static int mtd_write(void *dev, uint32_t offset, const uint8_t *data, uint32_t len)
{
    return write_at(*(int *)dev, offset, data, len);
}

static int mtd_read(void *dev, uint32_t offset, uint8_t *data, uint32_t len)
{
    /* A short read counts as failure, since a block must come back whole. */
    return read_at(*(int *)dev, offset, data, len) == (long)len ? 0 : -1;
}

static int mtd_mark_bad(void *dev, uint32_t offset)
{
    int64_t pos = offset;
    return ioctl(*(int *)dev, UPDATER_MEMSETBADBLOCK, &pos) < 0 ? -1 : 0;
}

const struct flash_ops mtd_flash_ops = {mtd_is_bad, mtd_erase, mtd_write, mtd_read, mtd_mark_bad};

/* ---- the image file ---- */

struct file_image {
    int fd;
};

static long file_image_read(void *ctx, uint8_t *data, uint32_t len)
{
    struct file_image *f = ctx;
    return read_full(f->fd, data, len);
}

static int file_image_rewind(void *ctx)
{
    struct file_image *f = ctx;
    /* Succeeds only when the position is back at byte 0, as image_source's rewind requires. */
    return lseek(f->fd, 0, SEEK_SET) == 0 ? 0 : -1;
}

static int read_table(const char *path, char **out, size_t *len, struct upd_error *err)
{
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        upd_error_set(err, "cannot read %s: %s", path, strerror(errno));
        return -1;
    }
    char *buf = malloc(MAX_TABLE);
    if (!buf) {
        close(fd);
        upd_error_set(err, "out of memory");
        return -1;
    }
    /* /proc files report no size: read until the end */
    size_t used = 0;
    /* Reads until end of file or until the buffer is full; a longer table is cut at MAX_TABLE
       bytes and only that part is searched. */
    for (;;) {
        ssize_t n = read(fd, buf + used, MAX_TABLE - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            upd_error_set(err, "cannot read %s: %s", path, strerror(errno));
            free(buf);
            close(fd);
            return -1;
        }
        if (n == 0 || used + (size_t)n == MAX_TABLE) {
            used += (size_t)n;
            break;
        }
        used += (size_t)n;
    }
    close(fd);
    *out = buf;
    *len = used;
    return 0;
}

static int open_device(const struct mtd_places *places, unsigned index, char *path,
                       size_t path_size, struct upd_error *err)
{
    int fd = -1, first_errno = 0;
    /* Stops at the first directory whose device opens. */
    for (int i = 0; i < 2 && fd < 0; i++) {
        snprintf(path, path_size, "%s%u", places->device_dirs[i], index);
        fd = open(path, O_RDWR);
        if (fd < 0 && i == 0)
            first_errno = errno;
    }
    /* When both fail, the message names the first path and its error, since the second attempt
       overwrote path and errno. */
    if (fd < 0) {
        snprintf(path, path_size, "%s%u", places->device_dirs[0], index);
        upd_error_set(err, "cannot open %s: %s", path, strerror(first_errno));
    }
    return fd;
}

int flash_backup_and_write(const struct flash_partition *part, const char *partition,
                           const struct backup_target *backup, struct image_source *image,
                           const struct progress_sink *progress, struct upd_error *err)
{
    /* The fit is checked before the backup, so an image that cannot go in leaves nothing saved and
       nothing written. */
    if (flash_check_fit(part, image->size, err) != 0)
        return -1;
    char saved[BACKUP_PATH_MAX];
    /* A failed backup returns RAW_IMAGE_NOT_WRITTEN so the caller can tell that the flash was
       never touched. */
    if (backup && backup_flash_partition(part, partition, backup, saved, err) != 0)
        return RAW_IMAGE_NOT_WRITTEN;
    return flash_write_image(part, image, progress, err);
}

int plain_backup_and_write(int fd, uint64_t limit, const char *partition,
                           const struct backup_target *backup, struct image_source *image,
                           const struct progress_sink *progress, struct upd_error *err)
{
    /* The same check as flash_check_fit without erase blocks: only the byte counts are compared. */
    if (image->size > limit) {
        upd_error_set(err, "the image (%llu bytes) is larger than the partition (%llu bytes)",
                      (unsigned long long)image->size, (unsigned long long)limit);
        return -1;
    }
    char saved[BACKUP_PATH_MAX];
    if (backup && backup_plain_device(fd, limit, partition, backup, saved, err) != 0)
        return RAW_IMAGE_NOT_WRITTEN;
    return plain_write_image(fd, limit, image, progress, err);
}

int raw_image_write(const struct mtd_places *places, const char *file, const char *partition,
                    const struct backup_target *backup, const struct progress_sink *progress,
                    struct upd_error *err)
{
    char *table;
    size_t table_len;
    if (read_table(places->proc_mtd, &table, &table_len, err) != 0)
        return -1;
    struct mtd_partition_info info;
    int found = mtd_find_partition(table, table_len, partition, &info);
    free(table);
    if (found != 0) {
        upd_error_set(err, "no partition named \"%s\" in %s", partition, places->proc_mtd);
        return -1;
    }

    struct file_image image = {open(file, O_RDONLY)};
    if (image.fd < 0) {
        upd_error_set(err, "cannot open %s: %s", file, strerror(errno));
        return -1;
    }
    int64_t image_size = file_size_of(image.fd);
    /* file_size_of leaves the position at the end, so it is moved back to 0 before the image is
       read. */
    if (image_size < 0 || lseek(image.fd, 0, SEEK_SET) != 0) {
        upd_error_set(err, "cannot read %s: %s", file, strerror(errno));
        close(image.fd);
        return -1;
    }
    struct image_source source = {&image, (uint64_t)image_size, file_image_read, file_image_rewind};
    /* Said here already, before the device is even opened. */
    if (source.size > info.size) {
        upd_error_set(err, "%s (%llu bytes) is larger than the partition \"%s\" (%u bytes)", file,
                      (unsigned long long)source.size, partition, (unsigned)info.size);
        close(image.fd);
        return -1;
    }

    char path[64];
    int dev = open_device(places, info.index, path, sizeof path, err);
    if (dev < 0) {
        close(image.fd);
        return -1;
    }

    int rc;
    struct updater_mtd_info mi;
    memset(&mi, 0, sizeof mi);
    if (ioctl(dev, UPDATER_MEMGETINFO, &mi) == 0) {
        /* Every mtd op reads the descriptor through this pointer to dev, and the local lives until
           the write returns. */
        struct flash_partition part = {&mtd_flash_ops, &dev, mi.size, mi.erasesize};
        rc = flash_backup_and_write(&part, partition, backup, &source, progress, err);
    } else if (errno == ENOTTY || errno == EINVAL || errno == ENOSYS) {
        /* Not MTD: a block device or a plain file. ENOSYS is what user-mode emulators
           answer for an ioctl they do not know; a kernel never does for a file. */
        rc = plain_backup_and_write(dev, info.size, partition, backup, &source, progress, err);
    } else {
        /* Any other errno stops here, before anything is written. */
        upd_error_set(err, "cannot query %s: %s", path, strerror(errno));
        rc = -1;
    }
    if (rc == RAW_IMAGE_NOT_WRITTEN) {
        rc = -1; /* err already says that nothing was written */
    } else if (rc != 0) {
        /* The reason is copied out first because upd_error_set writes into err->text, the same
           buffer it would read from; %.300s bounds the quoted part. */
        char reason[sizeof err->text];
        memcpy(reason, err->text, sizeof reason);
        upd_error_set(err, "writing \"%s\" failed: %.300s", partition, reason);
    }
    /* A failed close is reported only when all else succeeded, so an earlier message is not
       replaced. */
    if (close(dev) != 0 && rc == 0) {
        upd_error_set(err, "cannot close %s: %s", path, strerror(errno));
        rc = -1;
    }
    close(image.fd);
    return rc;
}
