/*
 * Writes an image onto a partition and verifies it. flash_write_image pads the image to whole
 * erase blocks and skips bad blocks. It programs each block with erase, write and a compared
 * read-back, retries once, marks a block that failed twice as bad, and finally erases every good
 * block after the image. plain_write_image writes in 64 KiB chunks, syncs, rewinds the image and
 * compares all of it. flash_check_fit holds the geometry rules that the backup relies on too.
 */
#include "flash_writer.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "io_util.h"

/* Erase blocks of real NAND are 16 KiB to a few MiB; a larger claim is a broken table. */
#define MAX_ERASE_SIZE (16u * 1024 * 1024)
/* Chunk size for plain devices, used for both the write pass and the comparison pass. */
#define PLAIN_CHUNK    65536u

/* Progress is optional: a null sink, or one without report, is skipped. */
static void report(const struct progress_sink *p, uint64_t done, uint64_t total)
{
    if (p && p->report)
        p->report(p->ctx, done, total);
}

/* Fills buf with the next want bytes of the image, the rest with 0xFF. */
static int fill_block(struct image_source *image, uint8_t *buf, uint32_t want, uint32_t block,
                      struct upd_error *err)
{
    /* A short read fails the write, since the image promised more bytes. For example, with block
       131072 and 1000 bytes left, 1000 bytes are read and 130072 bytes become 0xFF, the erased
       state of NAND. */
    long n = want ? image->read(image->ctx, buf, want) : 0;
    if (n != (long)want) {
        upd_error_set(err, "cannot read the image");
        return -1;
    }
    memset(buf + want, 0xff, block - want);
    return 0;
}

/* Erases, writes, reads back and compares one block. NULL on success, else the step
   that failed. */
static const char *program_block(const struct flash_partition *part, uint32_t offset,
                                 const uint8_t *data, uint8_t *check)
{
    const struct flash_ops *ops = part->ops;
    uint32_t len = part->erase_size;
    /* The block is erased first because NAND writes can only clear bits. The read-back goes into
       check so that data stays intact for the retry. */
    if (ops->erase(part->dev, offset, len) != 0)
        return "erase";
    if (ops->write(part->dev, offset, data, len) != 0)
        return "write";
    if (ops->read(part->dev, offset, check, len) != 0)
        return "read back";
    if (memcmp(data, check, len) != 0)
        return "compare";
    return NULL;
}

int flash_check_fit(const struct flash_partition *part, uint64_t image_size, struct upd_error *err)
{
    const uint32_t block = part->erase_size;
    /* Block 0 would divide by zero, and a size that is not a multiple would leave a partial block.
       For example, size 0x100000 with block 0x20000 holds 8 blocks and passes. */
    if (block == 0 || block > MAX_ERASE_SIZE || part->size % block != 0) {
        upd_error_set(err, "the partition's erase block size %u does not fit its size %u",
                      (unsigned)block, (unsigned)part->size);
        return -1;
    }
    /* Only the raw size is checked here; bad blocks can still leave too little room, which the
       write loop finds. */
    if (image_size > part->size) {
        upd_error_set(err, "the image (%llu bytes) is larger than the partition (%u bytes)",
                      (unsigned long long)image_size, (unsigned)part->size);
        return -1;
    }
    return 0;
}

int flash_write_image(const struct flash_partition *part, struct image_source *image,
                      const struct progress_sink *progress, struct upd_error *err)
{
    const uint32_t block = part->erase_size;
    if (flash_check_fit(part, image->size, err) != 0)
        return -1;

    uint8_t *data = malloc(block), *check = malloc(block);
    if (!data || !check) {
        free(data);
        free(check);
        upd_error_set(err, "out of memory");
        return -1;
    }

    int rc = -1;
    uint32_t offset = 0;
    uint64_t written = 0;
    const char *last_failure = NULL;
    uint32_t last_failed_block = 0;
    int last_errno = 0;
    /* Reports 0 first so that a sink learns the total before any block is written. */
    report(progress, 0, image->size);
    while (written < image->size) {
        uint64_t left = image->size - written;
        /* The last piece may be short. A 300000-byte image on 131072-byte blocks gives 131072,
           131072 and 37856, each padded to a full block. */
        uint32_t want = left < block ? (uint32_t)left : block;
        if (fill_block(image, data, want, block, err) != 0)
            goto done;
        /* Searches for a good block for the current data. Bad blocks are passed over, and a block
           failing twice is marked bad and passed over too, with the same data tried on the next
           block. */
        for (;;) {
            if (offset >= part->size) {
                /* The last failure is quoted so that a partition worn out during this write shows
                   what went wrong; a compare failure has no errno to report. */
                if (last_failure)
                    upd_error_set(err,
                                  "not enough good blocks in the partition for the image "
                                  "(block %u: %s failed: %s)",
                                  (unsigned)last_failed_block, last_failure,
                                  strcmp(last_failure, "compare") == 0 ? "different data"
                                                                       : strerror(last_errno));
                else
                    upd_error_set(err, "not enough good blocks in the partition for the image");
                goto done;
            }
            int bad = part->ops->is_bad(part->dev, offset);
            if (bad < 0) {
                upd_error_set(err, "cannot ask whether the block at 0x%x is bad", (unsigned)offset);
                goto done;
            }
            if (bad) {
                offset += block;
                continue;
            }
            const char *failed = program_block(part, offset, data, check);
            if (failed)
                failed = program_block(part, offset, data, check);
            if (failed) {
                last_failure = failed;
                last_failed_block = offset / block;
                /* Taken right after the failing step, before mark_bad can change errno. */
                last_errno = errno;
                /* The block failed twice: take it out of use and go on with the next one.
                   Failing to mark it only means it will be tried again next time. */
                part->ops->mark_bad(part->dev, offset);
                offset += block;
                continue;
            }
            break;
        }
        offset += block;
        /* Counts image bytes, not padding, so progress ends exactly at image->size. */
        written += want;
        report(progress, written, image->size);
    }

    /* Leave nothing of an older image behind the new one. */
    for (; offset < part->size; offset += block) {
        /* Erasing the tail keeps blocks of an older, longer image out of later reads that take
           every good block as content, as the backup's reader does. */
        int bad = part->ops->is_bad(part->dev, offset);
        if (bad < 0) {
            upd_error_set(err, "cannot ask whether the block at 0x%x is bad", (unsigned)offset);
            goto done;
        }
        if (bad)
            continue;
        /* The tail erase gets one retry; a block that fails twice is marked bad, and the write
           still succeeds. */
        if (part->ops->erase(part->dev, offset, block) != 0 &&
            part->ops->erase(part->dev, offset, block) != 0)
            part->ops->mark_bad(part->dev, offset);
    }
    rc = 0;
done:
    free(data);
    free(check);
    return rc;
}

int plain_write_image(int fd, uint64_t limit, struct image_source *image,
                      const struct progress_sink *progress, struct upd_error *err)
{
    /* limit is a plain byte size, with no padding or bad blocks to account for. */
    if (image->size > limit) {
        upd_error_set(err, "the image (%llu bytes) is larger than the partition (%llu bytes)",
                      (unsigned long long)image->size, (unsigned long long)limit);
        return -1;
    }
    /* free accepts null, so the single exit at done serves an allocation failure too. */
    uint8_t *data = malloc(PLAIN_CHUNK), *check = malloc(PLAIN_CHUNK);
    int rc = -1;
    if (!data || !check) {
        upd_error_set(err, "out of memory");
        goto done;
    }
    report(progress, 0, image->size);
    for (uint64_t off = 0; off < image->size;) {
        uint64_t left = image->size - off;
        uint32_t n = left < PLAIN_CHUNK ? (uint32_t)left : PLAIN_CHUNK;
        /* The image must deliver exactly n bytes; fewer means it is shorter than its size claims. */
        if (image->read(image->ctx, data, n) != (long)n) {
            upd_error_set(err, "cannot read the image");
            goto done;
        }
        if (write_at(fd, off, data, n) != 0) {
            upd_error_set(err, "cannot write the partition at %llu: %s", (unsigned long long)off,
                          strerror(errno));
            goto done;
        }
        off += n;
        report(progress, off, image->size);
    }
    /* Flushes the written data to the device before it is read back. */
    if (fsync(fd) != 0) {
        upd_error_set(err, "cannot sync the partition: %s", strerror(errno));
        goto done;
    }
    /* The image is read a second time from its start, so the comparison needs only two chunk
       buffers instead of a kept copy. */
    if (image->rewind(image->ctx) != 0) {
        upd_error_set(err, "cannot read the image");
        goto done;
    }
    for (uint64_t off = 0; off < image->size;) {
        uint64_t left = image->size - off;
        uint32_t n = left < PLAIN_CHUNK ? (uint32_t)left : PLAIN_CHUNK;
        if (image->read(image->ctx, data, n) != (long)n) {
            upd_error_set(err, "cannot read the image");
            goto done;
        }
        /* A short read also counts as a mismatch at that offset. */
        if (read_at(fd, off, check, n) != (long)n || memcmp(data, check, n) != 0) {
            upd_error_set(err, "the partition does not read back as written at %llu",
                          (unsigned long long)off);
            goto done;
        }
        off += n;
    }
    rc = 0;
done:
    free(data);
    free(check);
    return rc;
}
