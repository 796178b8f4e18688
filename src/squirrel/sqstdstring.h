// Standard library: string functions, format and regular expressions.
#pragma once
#include "squirrel.h"

// Declares regular expression calls built around an opaque SQRex, which compile produces, the
// matching calls take and free releases, plus a string formatter and the call that registers the
// string library with a VM.
typedef unsigned int SQRexBool;
typedef struct SQRex SQRex;

typedef struct {
    // Start and length, with no terminator implied: len 2 at "abc" means "ab".
    const SQChar *begin;
    SQInteger len;
} SQRexMatch;

SQUIRREL_API SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error);
SQUIRREL_API void sqstd_rex_free(SQRex *exp);
SQUIRREL_API SQBool sqstd_rex_match(SQRex *exp, const SQChar *text);
SQUIRREL_API SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin,
                                     const SQChar **out_end);
SQUIRREL_API SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end,
                                          const SQChar **out_begin, const SQChar **out_end);
SQUIRREL_API SQInteger sqstd_rex_getsubexpcount(SQRex *exp);
SQUIRREL_API SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp);
// Engine extension: the matcher's steps in the last match or search (the work it charges to a budget).
SQUIRREL_API SQInteger sqstd_rex_steps(SQRex *exp);

SQUIRREL_API SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger *outlen, SQChar **output);

SQUIRREL_API SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);
