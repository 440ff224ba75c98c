/* The first process of a small ARM virtual machine that plays the phone: it loads
   nandsim (a NAND chip with a factory bad block), names the first partition "logo",
   and installs three packages from /sdcard the way the recovery does: A, B, and a
   package made from the backup that B's install saved. After each it reads the raw
   flash back, skipping bad blocks, to compare it with the package's image, and
   compares the updater's backup with what the flash held before. It reports on the
   console with lines the host test reads, and powers the machine off. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "mtd_abi.h"

static void say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void say(const char *fmt, ...)
{
    char buf[1200];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    fprintf(stderr, "%s\n", buf);
}

static void finish(int code)
{
    say("VM-DONE %d", code);
    sync();
    reboot(RB_POWER_OFF);
    _exit(code);
}

static char *slurp(const char *path, size_t *len)
{
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return NULL;
    size_t cap = 1 << 16, used = 0;
    char *buf = malloc(cap);
    for (;;) {
        if (used + 1 >= cap)
            buf = realloc(buf, cap *= 2);
        ssize_t n = read(fd, buf + used, cap - used - 1);
        if (n <= 0)
            break;
        used += (size_t)n;
    }
    close(fd);
    buf[used] = '\0';
    *len = used;
    return buf;
}

static int load_nandsim(void)
{
    size_t len;
    char *image = slurp("/nandsim.ko", &len);
    if (!image) {
        say("VM-ERROR no /nandsim.ko");
        return -1;
    }
    size_t plen;
    char *params = slurp("/nandsim.params", &plen);
    if (params)
        params[strcspn(params, "\n")] = '\0';
    say("VM-INFO nandsim %s", params ? params : "");
    long rc = syscall(SYS_init_module, image, (unsigned long)len, params ? params : "");
    free(params);
    free(image);
    if (rc != 0) {
        say("VM-ERROR init_module: %s", strerror(errno));
        return -1;
    }
    return 0;
}

/* /proc/mtd as the updater should see it: the first partition called "logo". */
static int name_logo_partition(void)
{
    size_t len;
    char *table = slurp("/proc/mtd", &len);
    if (!table)
        return -1;
    char *line = strstr(table, "mtd0:");
    if (!line) {
        say("VM-ERROR no mtd0 in /proc/mtd");
        return -1;
    }
    unsigned size, erase;
    if (sscanf(line, "mtd0: %x %x", &size, &erase) != 2)
        return -1;
    FILE *f = fopen("/tmp/mtd", "w");
    fprintf(f, "dev:    size   erasesize  name\nmtd0: %08x %08x \"logo\"\n", size, erase);
    fclose(f);
    free(table);
    say("VM-INFO logo partition: size %#x, erase block %#x", size, erase);
    if (mount("/tmp/mtd", "/proc/mtd", NULL, MS_BIND, NULL) != 0) {
        say("VM-ERROR bind mount over /proc/mtd: %s", strerror(errno));
        return -1;
    }
    return 0;
}

static long ms_since(const struct timespec *start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1000 + (now.tv_nsec - start->tv_nsec) / 1000000;
}

static int run_updater(const char *package)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    say("VM-INSTALL %s", package);
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        char fd[16];
        snprintf(fd, sizeof fd, "%d", fds[1]);
        execl("/update-binary", "/update-binary", "3", fd, package, (char *)NULL);
        _exit(127);
    }
    close(fds[1]);
    FILE *in = fdopen(fds[0], "r");
    char line[1100];
    while (fgets(line, sizeof line, in)) {
        line[strcspn(line, "\n")] = '\0';
        say("VM-TIME %ld ms %s", ms_since(&start), line);
        say("VM-PIPE %s", line);
    }
    fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    say("VM-EXIT %d", code);
    return code;
}

/* The partition's good blocks in order must hold the image, then only 0xFF. */
static int verify(const char *image_path)
{
    size_t image_len;
    char *image = slurp(image_path, &image_len);
    int fd = open("/dev/mtd0", O_RDONLY);
    struct updater_mtd_info info;
    if (!image || fd < 0 || ioctl(fd, UPDATER_MEMGETINFO, &info) != 0) {
        say("VM-ERROR cannot open /dev/mtd0 or the image");
        return -1;
    }
    char *block = malloc(info.erasesize);
    size_t pos = 0;
    int ok = 1;
    for (uint32_t off = 0; off < info.size; off += info.erasesize) {
        int64_t where = off;
        if (ioctl(fd, UPDATER_MEMGETBADBLOCK, &where) > 0) {
            say("VM-BAD %u", (unsigned)(off / info.erasesize));
            continue;
        }
        if (pread(fd, block, info.erasesize, off) != (ssize_t)info.erasesize) {
            say("VM-ERROR read at %#x: %s", (unsigned)off, strerror(errno));
            return -1;
        }
        for (uint32_t i = 0; i < info.erasesize; i++, pos++) {
            unsigned char want = pos < image_len ? (unsigned char)image[pos] : 0xff;
            if ((unsigned char)block[i] != want) {
                say("VM-MISMATCH block %u byte %u", (unsigned)(off / info.erasesize), (unsigned)i);
                ok = 0;
                break;
            }
        }
        if (!ok)
            break;
    }
    if (ok && pos < image_len) {
        say("VM-MISMATCH the image does not fit");
        ok = 0;
    }
    if (ok)
        say("VM-VERIFIED %zu", image_len);
    close(fd);
    free(block);
    free(image);
    return ok ? 0 : -1;
}

/* The partition's good blocks in order, as the updater's backup should hold them. */
static char *good_blocks(size_t *len)
{
    int fd = open("/dev/mtd0", O_RDONLY);
    struct updater_mtd_info info;
    if (fd < 0 || ioctl(fd, UPDATER_MEMGETINFO, &info) != 0)
        return NULL;
    char *out = malloc(info.size);
    size_t used = 0;
    for (uint32_t off = 0; out && off < info.size; off += info.erasesize) {
        int64_t where = off;
        if (ioctl(fd, UPDATER_MEMGETBADBLOCK, &where) > 0)
            continue;
        if (pread(fd, out + used, info.erasesize, off) != (ssize_t)info.erasesize) {
            free(out);
            out = NULL;
            break;
        }
        used += info.erasesize;
    }
    close(fd);
    *len = used;
    return out;
}

/* 0 when the file holds exactly data. */
static int same_as_file(const char *path, const char *data, size_t len)
{
    size_t file_len;
    char *file = slurp(path, &file_len);
    int same = file && file_len == len && memcmp(file, data, len) == 0;
    free(file);
    return same ? 0 : -1;
}

/* Installs the package, checks the flash holds image and that the backup numbered
   number holds what the flash held before. The flash's content afterwards goes to
   *after (freed by the caller). */
static int install(const char *package, const char *image, unsigned number, char **after,
                   size_t *after_len)
{
    size_t before_len;
    char *before = good_blocks(&before_len);
    if (!before) {
        say("VM-ERROR cannot read the flash before the install");
        return -1;
    }
    int code = run_updater(package);
    if (code != 0) {
        free(before);
        return -1;
    }
    if (verify(image) != 0) {
        free(before);
        return -1;
    }
    char backup[128];
    snprintf(backup, sizeof backup, "/sdcard/u830logo-backup/logo-%04u.img", number);
    if (same_as_file(backup, before, before_len) == 0)
        say("VM-BACKUP %u %zu", number, before_len);
    else
        say("VM-ERROR %s is not the flash as it was before the install", backup);
    free(before);
    *after = good_blocks(after_len);
    return *after ? 0 : -1;
}

/* What the flash says before the install, for the log. */
static void report_bad_blocks(void)
{
    int fd = open("/dev/mtd0", O_RDONLY);
    struct updater_mtd_info info;
    if (fd < 0 || ioctl(fd, UPDATER_MEMGETINFO, &info) != 0) {
        say("VM-ERROR cannot query /dev/mtd0: %s", strerror(errno));
        return;
    }
    say("VM-INFO type %u, size %#x, erase block %#x, page %#x", info.type, (unsigned)info.size,
        (unsigned)info.erasesize, (unsigned)info.writesize);
    for (uint32_t off = 0; off < info.size; off += info.erasesize) {
        int64_t where = off;
        int r = ioctl(fd, UPDATER_MEMGETBADBLOCK, &where);
        if (r != 0)
            say("VM-INFO block %u: bad-block query answers %d (%s)",
                (unsigned)(off / info.erasesize), r, r < 0 ? strerror(errno) : "bad");
    }
    close(fd);
}

int main(void)
{
    mkdir("/proc", 0755);
    mkdir("/dev", 0755);
    mkdir("/tmp", 01777);
    mount("proc", "/proc", "proc", 0, NULL);
    mount("devtmpfs", "/dev", "devtmpfs", 0, NULL);
    mount("tmpfs", "/tmp", "tmpfs", 0, NULL);
    say("VM-START");
    if (load_nandsim() != 0 || name_logo_partition() != 0)
        finish(2);
    report_bad_blocks();
    char *after_a, *after_b, *after_restore;
    size_t a_len, b_len, restore_len;
    if (install("/sdcard/A.supk", "/a.img", 1, &after_a, &a_len) != 0 ||
        install("/sdcard/B.supk", "/b.img", 2, &after_b, &b_len) != 0)
        finish(3);
    /* The restore package's image must be B's backup itself. */
    if (same_as_file("/restore.img", after_a, a_len) != 0) {
        say("VM-ERROR the restore package's image is not the flash as A left it");
        finish(4);
    }
    if (install("/sdcard/restore.supk", "/restore.img", 3, &after_restore, &restore_len) != 0)
        finish(3);
    if (restore_len == a_len && memcmp(after_restore, after_a, a_len) == 0)
        say("VM-RESTORED %zu", a_len);
    else
        say("VM-ERROR the flash after the restore is not the flash as A left it");
    if (same_as_file("/sdcard/u830logo-backup/logo-0003.img", after_b, b_len) != 0)
        say("VM-ERROR logo-0003.img is not the flash as B left it");
    free(after_a);
    free(after_b);
    free(after_restore);
    finish(0);
    return 0;
}
