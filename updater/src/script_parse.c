/*
 * Turns script text into a tree of nodes by recursive descent over one current token. next_token
 * and lex_string fill the parser's token; parse_expr handles || and calls parse_and (&&),
 * parse_compare (== and !=), parse_concat (+) and parse_unary (!) in turn, down to parse_primary
 * for strings, words, calls, parentheses and if. Every node is linked into the script's list when
 * made, so on failure script_free reclaims the partial tree. depth bounds the parser's own
 * recursion, level with check_depth bounds the tree's depth, and after the first error, kept by
 * fail_at, every caller returns NULL.
 */
#include "script.h"

#include <stdlib.h>
#include <string.h>

#include "strbuf.h"

/* Deep nesting would only come from a broken or hostile script; refusing it keeps the
   recursive descent far from the end of a small recovery stack. */
#define MAX_DEPTH     100

/* Two steps, so the argument is expanded to its number before it is turned into a string. */
#define STRINGIFY_(x) #x
#define STRINGIFY(x)  STRINGIFY_(x)

enum token_kind {
    TOK_EOF,
    TOK_STRING,
    TOK_WORD,
    TOK_LPAREN,
    TOK_RPAREN,
    TOK_COMMA,
    TOK_SEMI,
    TOK_AND,
    TOK_OR,
    TOK_EQ,
    TOK_NE,
    TOK_PLUS,
    TOK_NOT,
    TOK_IF,
    TOK_THEN,
    TOK_ELSE,
    TOK_ENDIF
};

struct token {
    enum token_kind kind;
    int line, column;
    size_t begin, end;
    /* Freed at every next_token; parse_primary takes it over by clearing the fields. */
    struct strbuf text; /* TOK_STRING: decoded value; TOK_WORD: the word */
};

struct parser {
    const char *src;
    size_t len;
    size_t pos;
    int line, column;
    const struct builtin *table;
    struct token tok;
    struct script *script; /* owns every node made */
    /* Raised by parse_expr and each '!'; parentheses raise it though they add no node. */
    int depth;             /* nesting of the recursive descent */
    int level;             /* nodes above the expression being parsed */
    int failed;
    struct upd_error *err;
};

static void fail_at(struct parser *p, int line, int column, const char *what, const char *detail)
{
    /* Only the first error is kept; the ones it causes further up do not replace it. */
    if (p->failed)
        return;
    p->failed = 1;
    upd_error_set(p->err, "line %d, column %d: %s%s", line, column, what, detail ? detail : "");
}

static void fail_nomem(struct parser *p)
{
    fail_at(p, p->tok.line, p->tok.column, "out of memory", NULL);
}

static int is_word_char(unsigned char c)
{
    /* Digits and path characters are word characters, so /system/bin or 1.0 lexes as one bare
       word. */
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '/' || c == '.' || c == '-';
}

static int peek_char(const struct parser *p, size_t ahead)
{
    /* -1 past the end doubles as end of input; the cast keeps bytes above 0x7f positive. */
    return p->pos + ahead < p->len ? (unsigned char)p->src[p->pos + ahead] : -1;
}

static void advance(struct parser *p)
{
    /* Needs pos < len; line and column follow each consumed byte for messages. */
    if (p->src[p->pos] == '\n') {
        p->line++;
        p->column = 1;
    } else {
        p->column++;
    }
    p->pos++;
}

static int hex_digit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static void lex_string(struct parser *p)
{
    struct token *t = &p->tok;
    t->kind = TOK_STRING;
    advance(p); /* opening quote */
    for (;;) {
        int c = peek_char(p, 0);
        /* An unclosed string is blamed on its opening quote, a bad escape on its backslash. */
        if (c < 0) {
            fail_at(p, t->line, t->column, "string not closed", NULL);
            return;
        }
        if (c == '"') {
            advance(p);
            break;
        }
        char out;
        if (c == '\\') {
            int line = p->line, column = p->column;
            int e = peek_char(p, 1);
            /* Past the backslash; the shared advance below then steps over the escape letter. */
            advance(p);
            if (e < 0) {
                fail_at(p, t->line, t->column, "string not closed", NULL);
                return;
            }
            switch (e) {
            case 'n': out = '\n'; break;
            case 't': out = '\t'; break;
            case 'r': out = '\r'; break;
            case 'a': out = '\a'; break;
            case 'b': out = '\b'; break;
            case 'f': out = '\f'; break;
            case 'v': out = '\v'; break;
            case '"': out = '"'; break;
            case '\\': out = '\\'; break;
            case 'x': {
                /* The two digits follow the 'x', which is at pos now: "\x4f" gives 4 * 16 + 15 =
                   79. */
                int h = hex_digit(peek_char(p, 1)), l = hex_digit(peek_char(p, 2));
                if (h < 0 || l < 0) {
                    fail_at(p, line, column, "\\x needs two hexadecimal digits", NULL);
                    return;
                }
                /* Leaves pos on the second digit, which the shared advance then passes. */
                advance(p);
                advance(p);
                out = (char)(h * 16 + l);
                break;
            }
            default: fail_at(p, line, column, "unknown escape in string", NULL); return;
            }
        } else {
            out = (char)c;
        }
        advance(p);
        if (strbuf_append(&t->text, &out, 1) != 0) {
            fail_nomem(p);
            return;
        }
    }
    /* Only an empty literal, whose loop appended nothing, gets this zero-byte append. */
    if (!t->text.data && strbuf_append(&t->text, "", 0) != 0)
        fail_nomem(p);
}

static void next_token(struct parser *p)
{
    struct token *t = &p->tok;
    /* The previous token's text is freed here, so a caller that keeps it must take it before
       asking for the next token. */
    strbuf_free(&t->text);
    for (;;) {
        int c = peek_char(p, 0);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            advance(p);
        } else if (c == '#') {
            while (peek_char(p, 0) >= 0 && peek_char(p, 0) != '\n')
                advance(p);
        } else {
            break;
        }
    }
    /* Place and begin are taken after blanks and comments, so messages point at the token itself. */
    t->line = p->line;
    t->column = p->column;
    t->begin = p->pos;
    int c = peek_char(p, 0);
    int c1 = peek_char(p, 1);
    /* At the end of input the token is EOF with no text. */
    if (c < 0) {
        t->kind = TOK_EOF;
    } else if (c == '"') {
        lex_string(p);
    } else if (is_word_char((unsigned char)c)) {
        size_t start = p->pos;
        while (peek_char(p, 0) >= 0 && is_word_char((unsigned char)peek_char(p, 0)))
            advance(p);
        if (strbuf_append(&t->text, p->src + start, p->pos - start) != 0) {
            fail_nomem(p);
            return;
        }
        t->kind = TOK_WORD;
        /* Keywords are recognized only as whole words: "iffy" stays a word. */
        if (strcmp(t->text.data, "if") == 0)
            t->kind = TOK_IF;
        else if (strcmp(t->text.data, "then") == 0)
            t->kind = TOK_THEN;
        else if (strcmp(t->text.data, "else") == 0)
            t->kind = TOK_ELSE;
        else if (strcmp(t->text.data, "endif") == 0)
            t->kind = TOK_ENDIF;
    } else {
        /* Marks an operator of two characters, so both are consumed. */
        int two = 0;
        switch (c) {
        case '(': t->kind = TOK_LPAREN; break;
        case ')': t->kind = TOK_RPAREN; break;
        case ',': t->kind = TOK_COMMA; break;
        case ';': t->kind = TOK_SEMI; break;
        case '+': t->kind = TOK_PLUS; break;
        case '!':
            if (c1 == '=') {
                t->kind = TOK_NE;
                two = 1;
            } else {
                t->kind = TOK_NOT;
            }
            break;
        case '&':
        case '|':
        case '=':
            /* A single '&', '|' or '=' is no operator of the language and stops the parse here. */
            if (c1 != c) {
                fail_at(p, t->line, t->column,
                        c == '&'   ? "expected \"&&\""
                        : c == '|' ? "expected \"||\""
                                   : "expected \"==\"",
                        NULL);
                return;
            }
            t->kind = c == '&' ? TOK_AND : c == '|' ? TOK_OR : TOK_EQ;
            two = 1;
            break;
        default: {
            char what[48];
            /* A printable byte is quoted as it is, any other shown as two hex digits. */
            if (c >= 0x20 && c < 0x7f) {
                what[0] = '\'';
                what[1] = (char)c;
                what[2] = '\'';
                what[3] = '\0';
            } else {
                static const char hex[] = "0123456789abcdef";
                memcpy(what, "byte 0x", 7);
                what[7] = hex[(c >> 4) & 15];
                what[8] = hex[c & 15];
                what[9] = '\0';
            }
            fail_at(p, t->line, t->column, "unexpected character ", what);
            return;
        }
        }
        /* Reached only after the checks, so a failed token leaves pos on it. */
        advance(p);
        if (two)
            advance(p);
    }
    t->end = p->pos;
}

/* Names for messages like "expected ')' but found a word". */
static const char *token_name(const struct token *t)
{
    switch (t->kind) {
    case TOK_EOF: return "end of script";
    case TOK_STRING: return "a string";
    case TOK_WORD: return "a word";
    case TOK_LPAREN: return "'('";
    case TOK_RPAREN: return "')'";
    case TOK_COMMA: return "','";
    case TOK_SEMI: return "';'";
    case TOK_AND: return "'&&'";
    case TOK_OR: return "'||'";
    case TOK_EQ: return "'=='";
    case TOK_NE: return "'!='";
    case TOK_PLUS: return "'+'";
    case TOK_NOT: return "'!'";
    case TOK_IF: return "'if'";
    case TOK_THEN: return "'then'";
    case TOK_ELSE: return "'else'";
    case TOK_ENDIF: return "'endif'";
    }
    return "?";
}

static void fail_expected(struct parser *p, const char *expected)
{
    char detail[96];
    size_t n = strlen(expected);
    /* At most 40 bytes of the expectation, so it, " but found " and the longest token name fit in
       96. */
    if (n > 40)
        n = 40;
    memcpy(detail, expected, n);
    strcpy(detail + n, " but found ");
    strncat(detail, token_name(&p->tok), sizeof detail - strlen(detail) - 1);
    fail_at(p, p->tok.line, p->tok.column, "expected ", detail);
}

/* The node belongs to the script from here on, whatever becomes of the parse. */
static struct node *node_new(struct parser *p, enum node_kind kind, int line, int column,
                             size_t begin)
{
    /* calloc leaves kids, text and fn empty until the parser sets them. */
    struct node *n = calloc(1, sizeof *n);
    if (!n) {
        fail_nomem(p);
        return NULL;
    }
    n->kind = kind;
    n->line = line;
    n->column = column;
    n->src_begin = begin;
    n->src_end = begin;
    n->depth = 1;
    /* Linked in at once, before any kid is added, so the node is freed even if the parse fails
       right after. */
    n->made_before = p->script->nodes;
    p->script->nodes = n;
    return n;
}

static int node_add(struct parser *p, struct node *n, struct node *kid)
{
    /* A statement or argument list may be as long as the script: the room doubles each
       time nkids reaches a power of two, so adding stays cheap without a capacity field. */
    if ((n->nkids & (n->nkids - 1)) == 0) {
        struct node **k = realloc(n->kids, (n->nkids ? 2 * n->nkids : 1) * sizeof *k);
        /* The kid is then not attached but stays in the script's list, which frees it. */
        if (!k) {
            fail_nomem(p);
            return -1;
        }
        n->kids = k;
    }
    n->kids[n->nkids++] = kid;
    if (kid->src_end > n->src_end)
        n->src_end = kid->src_end;
    /* A node is one level deeper than its deepest kid. */
    if (kid->depth >= n->depth)
        n->depth = kid->depth + 1;
    return 0;
}

/* Refuses n where the tree, with the levels above it, would get too deep. A chain grows
   from below, so it is checked at every operator and blamed on the one that passes the
   bound. */
static int check_depth(struct parser *p, const struct node *n, int line, int column)
{
    /* With 998 nodes above, a subtree of depth 3 exceeds 1000 - 998 = 2 and is refused. */
    if (n->depth <= SCRIPT_MAX_DEPTH - p->level)
        return 0;
    fail_at(p, line, column,
            "expression too deep (more than " STRINGIFY(
                SCRIPT_MAX_DEPTH) " levels of operators and calls)",
            NULL);
    return -1;
}

static struct node *parse_expr(struct parser *p);

static int starts_expr(enum token_kind k)
{
    /* These tokens can begin an expression; parse_seq uses them to allow empty statements,
       script_parse to tell a missing ';' from a stray token. */
    return k == TOK_STRING || k == TOK_WORD || k == TOK_LPAREN || k == TOK_NOT || k == TOK_IF;
}

/* expr { ';' [expr] } — a ';' may end the sequence, and the sequence may be empty. */
static struct node *parse_seq(struct parser *p)
{
    struct node *seq = node_new(p, NODE_SEQ, p->tok.line, p->tok.column, p->tok.begin);
    if (!seq)
        return NULL;
    /* The sequence node sits above every statement in it. */
    p->level++;
    if (starts_expr(p->tok.kind)) {
        struct node *e = parse_expr(p);
        /* A failure of node_add shows in p->failed, checked after the loop. */
        if (e)
            node_add(p, seq, e);
    }
    /* Empty statements add no node: ";;" or a trailing ';' is accepted, and an empty script gives
       a sequence with no kids. */
    while (!p->failed && p->tok.kind == TOK_SEMI) {
        next_token(p);
        if (!p->failed && starts_expr(p->tok.kind)) {
            struct node *e = parse_expr(p);
            if (e)
                node_add(p, seq, e);
        }
    }
    p->level--;
    if (p->failed || check_depth(p, seq, seq->line, seq->column) != 0)
        return NULL;
    return seq;
}

static const struct builtin *find_builtin(const struct builtin *table, const char *name)
{
    /* The first match wins; a NULL table knows no functions. */
    for (; table && table->name; table++)
        if (strcmp(table->name, name) == 0)
            return table;
    return NULL;
}

static struct node *parse_call(struct parser *p, struct node *call)
{
    /* the current token is '(' */
    next_token(p);
    if (p->failed)
        return NULL;
    if (p->tok.kind != TOK_RPAREN) {
        p->level++;
        for (;;) {
            struct node *arg = parse_expr(p);
            /* A missing argument, as in "f(a,)", fails inside parse_expr with "expected an
               expression". */
            if (!arg || node_add(p, call, arg) != 0)
                break;
            if (p->tok.kind == TOK_COMMA) {
                next_token(p);
                if (p->failed)
                    break;
                continue;
            }
            if (p->tok.kind != TOK_RPAREN)
                fail_expected(p, "',' or ')'");
            break;
        }
        p->level--;
        if (p->failed)
            return NULL;
    }
    /* The call's text runs to its ')'. */
    call->src_end = p->tok.end;
    next_token(p);
    if (p->failed)
        return NULL;

    /* The name is looked up only after the arguments parsed, and the error points at the name. */
    const struct builtin *fn = find_builtin(p->table, call->text);
    if (!fn) {
        char detail[96];
        strcpy(detail, "unknown function \"");
        strncat(detail, call->text, 64);
        strcat(detail, "\"");
        fail_at(p, call->line, call->column, detail, NULL);
        return NULL;
    }
    int n = (int)call->nkids;
    /* max_args -1 accepts any count from min_args up. */
    if (n < fn->min_args || (fn->max_args >= 0 && n > fn->max_args)) {
        char detail[96];
        strcpy(detail, "wrong number of arguments for ");
        strncat(detail, fn->name, 48);
        fail_at(p, call->line, call->column, detail, NULL);
        return NULL;
    }
    call->fn = fn;
    return check_depth(p, call, call->line, call->column) == 0 ? call : NULL;
}

/* After 'if': the condition, the then part and an else part, up to 'endif'. */
static struct node *parse_if_parts(struct parser *p, struct node *n)
{
    next_token(p);
    /* Condition and branches are whole sequences, so "if a; b then c endif" parses; the node gets
       two or three kids. */
    struct node *cond = p->failed ? NULL : parse_seq(p);
    if (!cond || node_add(p, n, cond) != 0)
        return NULL;
    if (p->tok.kind != TOK_THEN) {
        fail_expected(p, "'then'");
        return NULL;
    }
    next_token(p);
    struct node *then_part = p->failed ? NULL : parse_seq(p);
    if (!then_part || node_add(p, n, then_part) != 0)
        return NULL;
    if (p->tok.kind == TOK_ELSE) {
        next_token(p);
        struct node *else_part = p->failed ? NULL : parse_seq(p);
        if (!else_part || node_add(p, n, else_part) != 0)
            return NULL;
    }
    if (p->tok.kind != TOK_ENDIF) {
        fail_expected(p, "'endif'");
        return NULL;
    }
    /* The 'endif' stays the current token for parse_primary, which records its end and consumes
       it. */
    return n;
}

static struct node *parse_primary(struct parser *p)
{
    struct token *t = &p->tok;
    int line = t->line, column = t->column;
    size_t begin = t->begin;

    if (t->kind == TOK_STRING || t->kind == TOK_WORD) {
        int is_word = t->kind == TOK_WORD;
        struct node *n = node_new(p, NODE_STRING, line, column, begin);
        if (!n)
            return NULL;
        /* The token's buffer moves into the node; clearing the token keeps next_token from freeing
           it. */
        n->text = t->text.data;
        n->text_len = t->text.len;
        n->src_end = t->end;
        t->text.data = NULL;
        t->text.len = t->text.cap = 0;
        next_token(p);
        if (p->failed)
            return NULL;
        /* Only a word followed by '(' is a call, and the node made for the name is reused for it. */
        if (is_word && t->kind == TOK_LPAREN) {
            n->kind = NODE_CALL;
            return parse_call(p, n);
        }
        return check_depth(p, n, line, column) == 0 ? n : NULL;
    }
    if (t->kind == TOK_LPAREN) {
        next_token(p);
        if (p->failed)
            return NULL;
        struct node *e = parse_expr(p);
        if (!e)
            return NULL;
        if (p->tok.kind != TOK_RPAREN) {
            fail_expected(p, "')'");
            return NULL;
        }
        /* Parentheses make no node, so they add no tree level; the inner node only widens its
           source range. */
        e->src_begin = begin; /* messages quote the parentheses too */
        e->src_end = p->tok.end;
        next_token(p);
        return p->failed ? NULL : e;
    }
    if (t->kind == TOK_IF) {
        struct node *n = node_new(p, NODE_IF, line, column, begin);
        if (!n)
            return NULL;
        /* The if node is above its condition and branches. */
        p->level++;
        n = parse_if_parts(p, n);
        p->level--;
        if (!n)
            return NULL;
        n->src_end = p->tok.end;
        next_token(p);
        if (p->failed || check_depth(p, n, line, column) != 0)
            return NULL;
        return n;
    }
    fail_expected(p, "an expression");
    return NULL;
}

static struct node *parse_unary(struct parser *p)
{
    if (p->tok.kind != TOK_NOT)
        return parse_primary(p);
    /* Each '!' recurses, so a run of them is bounded like nested expressions. */
    if (++p->depth > MAX_DEPTH) {
        fail_at(p, p->tok.line, p->tok.column, "expressions nested too deeply", NULL);
        return NULL;
    }
    struct node *n = node_new(p, NODE_NOT, p->tok.line, p->tok.column, p->tok.begin);
    if (!n)
        return NULL;
    next_token(p);
    p->level++;
    /* The operand is parsed one level further down, as the '!' node sits above it. */
    struct node *operand = p->failed ? NULL : parse_unary(p);
    p->level--;
    p->depth--;
    if (!operand || node_add(p, n, operand) != 0 || check_depth(p, n, n->line, n->column) != 0)
        return NULL;
    return n;
}

typedef struct node *(*parse_level)(struct parser *p);

/* One left-associative binary level: operand { op operand }. */
static struct node *parse_binary(struct parser *p, parse_level operand, enum token_kind op1,
                                 enum node_kind kind1, enum token_kind op2, enum node_kind kind2)
{
    struct node *left = operand(p);
    /* The loop builds a left-leaning chain without recursion: a + b + c becomes CONCAT(CONCAT(a,
       b), c), of depth 3, one level per operator. */
    while (left && (p->tok.kind == op1 || p->tok.kind == op2)) {
        enum node_kind kind = p->tok.kind == op1 ? kind1 : kind2;
        int line = p->tok.line, column = p->tok.column;
        /* The node starts where its left operand does. */
        struct node *n = node_new(p, kind, left->line, left->column, left->src_begin);
        if (!n || node_add(p, n, left) != 0)
            return NULL;
        next_token(p);
        p->level++;
        struct node *right = p->failed ? NULL : operand(p);
        p->level--;
        /* A depth error is blamed on the operator, not on the chain's start. */
        if (!right || node_add(p, n, right) != 0 || check_depth(p, n, line, column) != 0)
            return NULL;
        left = n;
    }
    return left;
}

static struct node *parse_concat(struct parser *p)
{
    /* Passing the same operator twice makes a level with one operator. */
    return parse_binary(p, parse_unary, TOK_PLUS, NODE_CONCAT, TOK_PLUS, NODE_CONCAT);
}

static struct node *parse_compare(struct parser *p)
{
    return parse_binary(p, parse_concat, TOK_EQ, NODE_EQ, TOK_NE, NODE_NE);
}

static struct node *parse_and(struct parser *p)
{
    return parse_binary(p, parse_compare, TOK_AND, NODE_AND, TOK_AND, NODE_AND);
}

static struct node *parse_expr(struct parser *p)
{
    /* Every nested expression, whether in parentheses, arguments or if parts, passes here. */
    if (++p->depth > MAX_DEPTH) {
        fail_at(p, p->tok.line, p->tok.column, "expressions nested too deeply", NULL);
        return NULL;
    }
    struct node *n = parse_binary(p, parse_and, TOK_OR, NODE_OR, TOK_OR, NODE_OR);
    /* Depth is restored on success and failure alike. */
    p->depth--;
    return n;
}

struct script *script_parse(const char *src, size_t len, const struct builtin *table,
                            struct upd_error *err)
{
    struct parser p;
    memset(&p, 0, sizeof p);
    p.src = src;
    p.len = len;
    p.line = 1;
    p.column = 1;
    p.table = table;
    p.err = err;

    /* Nodes hang off this script from the first one made. */
    struct script *s = calloc(1, sizeof *s);
    if (!s) {
        upd_error_set(err, "out of memory");
        return NULL;
    }
    /* The parser reads this copy, so node source offsets refer to text the script keeps after the
       caller's buffer is gone. */
    s->source = malloc(len + 1);
    if (!s->source) {
        free(s);
        upd_error_set(err, "out of memory");
        return NULL;
    }
    memcpy(s->source, src, len);
    s->source[len] = '\0';
    s->source_len = len;
    p.src = s->source;
    p.script = s;

    next_token(&p);
    if (!p.failed)
        s->root = parse_seq(&p);
    /* A leftover token means the statements ended early: "a b" gives "expected ';' but found a
       word", "a )" gives "unexpected ')'". */
    if (!p.failed && p.tok.kind != TOK_EOF) {
        if (starts_expr(p.tok.kind))
            fail_expected(&p, "';'");
        else
            fail_at(&p, p.tok.line, p.tok.column, "unexpected ", token_name(&p.tok));
    }
    /* The current token may still own text that no node took. */
    strbuf_free(&p.tok.text);
    if (p.failed) {
        script_free(s);
        return NULL;
    }
    return s;
}

void script_free(struct script *s)
{
    if (!s)
        return;
    /* Walks the list instead of the tree, so freeing never recurses; a NULL script does nothing. */
    while (s->nodes) {
        struct node *n = s->nodes;
        s->nodes = n->made_before;
        free(n->kids);
        free(n->text);
        free(n);
    }
    free(s->source);
    free(s);
}
