/*
 * Evaluates a parsed script tree into string values, where each value is a heap-allocated byte
 * string with a NUL after it, and truth means non-empty. script_run resets the depth counter and
 * error text, then script_eval recurses through eval_node, which dispatches on the node kind. A
 * failure returns -1 after script_abort has written the message into ctx->error. script_eval frees
 * any partial output on failure, so a caller owns a value only after a zero return.
 */
#include "script.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Copies len bytes and adds a terminator, so a value may hold embedded NULs and still be used as a
   C string. On allocation failure s is NULL and len 0, so value_free still works on it. */
int value_set(struct value *v, const char *s, size_t len)
{
    v->s = malloc(len + 1);
    if (!v->s) {
        v->len = 0;
        return -1;
    }
    if (len)
        memcpy(v->s, s, len);
    v->s[len] = '\0';
    v->len = len;
    return 0;
}

int value_bool(struct value *v, int truth)
{
    /* True is the one-byte "t" and false the empty string, matching eval_bool's rule that any
       non-empty value is true. */
    return truth ? value_set(v, "t", 1) : value_set(v, "", 0);
}

void value_free(struct value *v)
{
    /* Leaves the value empty, so freeing it a second time does nothing. */
    free(v->s);
    v->s = NULL;
    v->len = 0;
}

int script_abort(struct run_ctx *ctx, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    /* Long messages are truncated to the buffer; the constant -1 lets callers write "return
       script_abort(...)". */
    vsnprintf(ctx->error.text, sizeof ctx->error.text, fmt, ap);
    va_end(ap);
    return -1;
}

const char *script_text(const struct run_ctx *ctx, const struct node *n, size_t *len)
{
    *len = n->src_end - n->src_begin;
    /* Points into the script's source without copying, so callers must use len rather than look
       for a terminator. */
    return ctx->script->source + n->src_begin;
}

static int out_of_memory(struct run_ctx *ctx)
{
    return script_abort(ctx, "out of memory");
}

static int eval_bool(struct run_ctx *ctx, const struct node *n, int *truth)
{
    struct value v = {0};
    /* On failure script_eval has already freed v; on success only its emptiness is kept. */
    if (script_eval(ctx, n, &v) != 0)
        return -1;
    *truth = v.len != 0;
    value_free(&v);
    return 0;
}

static int eval_seq(struct run_ctx *ctx, const struct node *n, struct value *out)
{
    /* An empty sequence yields "", which is false. */
    if (n->nkids == 0)
        return value_set(out, "", 0) == 0 ? 0 : out_of_memory(ctx);
    for (size_t i = 0; i < n->nkids; i++) {
        if (script_eval(ctx, n->kids[i], out) != 0)
            return -1;
        /* Every child's value except the last is freed, so the sequence yields its last child's
           value; with three children, the third one's string. */
        if (i + 1 < n->nkids)
            value_free(out);
    }
    return 0;
}

static int eval_node(struct run_ctx *ctx, const struct node *n, struct value *out)
{
    int a, b;
    switch (n->kind) {
    case NODE_STRING: return value_set(out, n->text, n->text_len) == 0 ? 0 : out_of_memory(ctx);
    case NODE_CALL: return n->fn->fn(ctx, n, out);
    case NODE_SEQ: return eval_seq(ctx, n, out);
    case NODE_AND:
        if (eval_bool(ctx, n->kids[0], &a) != 0)
            return -1;
        b = 0;
        /* The right operand runs only when the left is true, so its side effects are skipped
           otherwise and b stays 0; OR below mirrors this with a false left operand. */
        if (a && eval_bool(ctx, n->kids[1], &b) != 0)
            return -1;
        return value_bool(out, a && b) == 0 ? 0 : out_of_memory(ctx);
    case NODE_OR:
        if (eval_bool(ctx, n->kids[0], &a) != 0)
            return -1;
        b = 0;
        if (!a && eval_bool(ctx, n->kids[1], &b) != 0)
            return -1;
        return value_bool(out, a || b) == 0 ? 0 : out_of_memory(ctx);
    case NODE_NOT:
        if (eval_bool(ctx, n->kids[0], &a) != 0)
            return -1;
        return value_bool(out, !a) == 0 ? 0 : out_of_memory(ctx);
    case NODE_EQ:
    case NODE_NE:
    case NODE_CONCAT: {
        struct value l = {0}, r = {0};
        if (script_eval(ctx, n->kids[0], &l) != 0)
            return -1;
        /* If r fails, only l needs freeing, because script_eval already cleared r. */
        if (script_eval(ctx, n->kids[1], &r) != 0) {
            value_free(&l);
            return -1;
        }
        int rc = 0;
        if (n->kind == NODE_CONCAT) {
            /* Example: "ab" and "c" allocate 4 bytes and give len 3 with a terminator at index 3. */
            out->s = malloc(l.len + r.len + 1);
            if (!out->s) {
                rc = out_of_memory(ctx);
            } else {
                memcpy(out->s, l.s, l.len);
                memcpy(out->s + l.len, r.s, r.len);
                out->len = l.len + r.len;
                out->s[out->len] = '\0';
            }
        } else {
            /* Lengths are compared first, then bytes, so embedded NULs count. */
            int equal = l.len == r.len && memcmp(l.s, r.s, l.len) == 0;
            if (value_bool(out, n->kind == NODE_EQ ? equal : !equal) != 0)
                rc = out_of_memory(ctx);
        }
        value_free(&l);
        value_free(&r);
        return rc;
    }
    case NODE_IF:
        if (eval_bool(ctx, n->kids[0], &a) != 0)
            return -1;
        if (a)
            return script_eval(ctx, n->kids[1], out);
        if (n->nkids > 2)
            return script_eval(ctx, n->kids[2], out);
        /* An if with no else branch and a false condition yields "". */
        return value_set(out, "", 0) == 0 ? 0 : out_of_memory(ctx);
    }
    return script_abort(ctx, "internal error: unknown expression");
}

int script_eval(struct run_ctx *ctx, const struct node *n, struct value *out)
{
    /* out is cleared first so every return leaves it either filled or empty; depth is restored on
       every path. */
    out->s = NULL;
    out->len = 0;
    /* The parser bounds the tree's depth, so a parsed script never gets here; this guards
       functions that evaluate on their own. */
    if (++ctx->depth > SCRIPT_MAX_DEPTH) {
        ctx->depth--;
        return script_abort(ctx, "expressions nested too deeply");
    }
    int rc = eval_node(ctx, n, out);
    ctx->depth--;
    if (rc != 0)
        value_free(out);
    return rc;
}

int script_eval_args(struct run_ctx *ctx, const struct node *call, struct value *args)
{
    for (size_t i = 0; i < call->nkids; i++) {
        /* args needs room for call->nkids values; on failure only the i already made are freed,
           since the failing one was cleared by script_eval. */
        if (script_eval(ctx, call->kids[i], &args[i]) != 0) {
            script_free_args(args, i);
            return -1;
        }
    }
    return 0;
}

void script_free_args(struct value *args, size_t n)
{
    for (size_t i = 0; i < n; i++)
        value_free(&args[i]);
}

int script_run(struct run_ctx *ctx)
{
    struct value v = {0};
    ctx->depth = 0;
    /* Clearing the text keeps a message from an earlier run from being shown; the root's value is
       discarded and only success matters. */
    ctx->error.text[0] = '\0';
    if (script_eval(ctx, ctx->script->root, &v) != 0)
        return -1;
    value_free(&v);
    return 0;
}
