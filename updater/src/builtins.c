/*
 * Implements the script functions the updater offers. Each one evaluates its call's arguments
 * through the script engine and acts through the updater_host that run_ctx.host points to. A
 * failing host action is shown on the screen and returned as a false or empty value, while out of
 * memory and bad names abort the script. The table at the end pairs each name with its argument
 * limits and function, and ends with a NULL entry.
 */
#include "builtins.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "strbuf.h"

static struct updater_host *host_of(struct run_ctx *ctx)
{
    return (struct updater_host *)ctx->host;
}

static void say(struct run_ctx *ctx, const char *text)
{
    struct updater_host *h = host_of(ctx);
    h->print(h->ctx, text, strlen(text));
}

/* Paths and entry names go to C interfaces: a NUL inside would silently cut them. */
static int check_names(struct run_ctx *ctx, const struct node *call, const struct value *args)
{
    /* strlen stops at the first NUL, so a value with one inside has a len larger than its strlen.
       For example, a, NUL, b has len 3 but strlen 1. */
    for (size_t i = 0; i < call->nkids; i++)
        if (strlen(args[i].s) != args[i].len)
            return script_abort(ctx, "%s: argument %u holds a NUL byte", call->text,
                                (unsigned)(i + 1));
    return 0;
}

/* Concatenates all argument values with no separator, prints them once, and returns that text as
   the call's value. */
static int fn_ui_print(struct run_ctx *ctx, const struct node *call, struct value *out)
{
    struct strbuf text = {0};
    for (size_t i = 0; i < call->nkids; i++) {
        struct value v;
        if (script_eval(ctx, call->kids[i], &v) != 0) {
            strbuf_free(&text);
            return -1;
        }
        int rc = strbuf_append(&text, v.s, v.len);
        value_free(&v);
        if (rc != 0) {
            strbuf_free(&text);
            return script_abort(ctx, "out of memory");
        }
    }
    /* With no arguments, or only empty ones, data is still null, so an empty append is made before
       printing and returning. */
    if (!text.data && strbuf_append(&text, "", 0) != 0)
        return script_abort(ctx, "out of memory");
    struct updater_host *h = host_of(ctx);
    h->print(h->ctx, text.data, text.len);
    /* Ownership of the buffer moves to out, so text is not freed here. */
    out->s = text.data;
    out->len = text.len;
    return 0;
}

static int fn_assert(struct run_ctx *ctx, const struct node *call, struct value *out)
{
    for (size_t i = 0; i < call->nkids; i++) {
        struct value v;
        if (script_eval(ctx, call->kids[i], &v) != 0)
            return -1;
        /* Any non-empty value, even "0", counts as true. */
        int truth = v.len != 0;
        value_free(&v);
        if (!truth) {
            size_t len;
            /* The failing argument's own script text, cut at 300 characters, goes into the abort
               message; later arguments are not evaluated. */
            const char *src = script_text(ctx, call->kids[i], &len);
            if (len > 300)
                len = 300;
            return script_abort(ctx, "assert failed: %.*s", (int)len, src);
        }
    }
    return value_bool(out, 1) == 0 ? 0 : script_abort(ctx, "out of memory");
}

/* The two arguments of a file call, evaluated and checked; nothing is left to free on failure. */
static int eval_two_names(struct run_ctx *ctx, const struct node *call, struct value args[2])
{
    if (script_eval_args(ctx, call, args) != 0)
        return -1;
    /* Arguments are freed here on a bad name, so callers free nothing after a -1. */
    if (check_names(ctx, call, args) != 0) {
        script_free_args(args, 2);
        return -1;
    }
    return 0;
}

static int fn_package_extract_file(struct run_ctx *ctx, const struct node *call, struct value *out)
{
    struct value args[2];
    if (eval_two_names(ctx, call, args) != 0)
        return -1;
    struct updater_host *h = host_of(ctx);
    struct upd_error err = {{0}};
    int ok = h->extract(h->ctx, args[0].s, args[1].s, &err) == 0;
    /* A failed extraction does not abort: its reason is shown and the call yields false for the
       script to test. */
    if (!ok)
        say(ctx, err.text);
    script_free_args(args, 2);
    return value_bool(out, ok) == 0 ? 0 : script_abort(ctx, "out of memory");
}

static int fn_write_raw_image(struct run_ctx *ctx, const struct node *call, struct value *out)
{
    struct value args[2];
    if (eval_two_names(ctx, call, args) != 0)
        return -1;
    struct updater_host *h = host_of(ctx);
    struct upd_error err = {{0}};
    int rc;
    if (h->write_raw_image(h->ctx, args[0].s, args[1].s, &err) == 0) {
        *out = args[1];
        args[1].s = NULL;
        rc = 0;
    } else {
        say(ctx, err.text);
        /* The reason is shown and the value is empty, so the script can test the result. */
        rc = value_set(out, "", 0) == 0 ? 0 : script_abort(ctx, "out of memory");
    }
    script_free_args(args, 2);
    return rc;
}

static int fn_delete(struct run_ctx *ctx, const struct node *call, struct value *out)
{
    unsigned long deleted = 0;
    struct updater_host *h = host_of(ctx);
    for (size_t i = 0; i < call->nkids; i++) {
        struct value v;
        if (script_eval(ctx, call->kids[i], &v) != 0)
            return -1;
        /* Names holding a NUL are skipped, not aborted on, and a failed removal is no error. Only
           successes are counted, so two of three removed gives "2". */
        if (strlen(v.s) == v.len && h->remove(h->ctx, v.s) == 0)
            deleted++;
        value_free(&v);
    }
    char num[24];
    /* 24 bytes hold any 64-bit unsigned long in decimal, which is at most 20 digits. */
    int n = snprintf(num, sizeof num, "%lu", deleted);
    return value_set(out, num, (size_t)n) == 0 ? 0 : script_abort(ctx, "out of memory");
}

const struct builtin updater_builtins[] = {
    {"ui_print", 0, -1, fn_ui_print},
    {"assert", 1, -1, fn_assert},
    {"package_extract_file", 2, 2, fn_package_extract_file},
    {"write_raw_image", 2, 2, fn_write_raw_image},
    {"delete", 1, -1, fn_delete},
    {NULL, 0, 0, NULL},
};
