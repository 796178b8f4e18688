// Bytecode: every opcode of the stack machine with its operands and stack effect.
//
// Instructions are {op, a, b, arg}. Slots are relative to the frame base (slot 0 is 'this');
// jumps are relative to the next instruction. The ARITH* forms fuse a binary operator with the
// load of its right operand (and of its left one, for the L? forms) to save dispatches.
#pragma once

#include "sqobject.h"

// X(name, stack effect) -- comment describes operands and effect
#define SQ_OPCODES(X)                                                                                  \
    X(LOADNULL, 1)    /* -> null */                                                                    \
    X(LOADTRUE, 1)    /* -> true */                                                                    \
    X(LOADFALSE, 1)   /* -> false */                                                                   \
    X(LOADINT, 1)     /* -> integer arg */                                                             \
    X(LOADK, 1)       /* -> literal[arg] */                                                            \
    X(LOADROOT, 1)    /* -> root table */                                                              \
    X(LOADBASE, 1)    /* -> base class of the running method */                                        \
    X(GETLOCAL, 1)    /* -> slot[arg] */                                                               \
    X(SETLOCAL, 0)    /* v -> v; slot[arg] = v */                                                      \
    X(STORELOCAL, -1) /* v -> ; slot[arg] = v (an assignment used as a statement) */                   \
    X(GETOUTER, 1)    /* -> outer[arg] */                                                              \
    X(SETOUTER, 0)    /* v -> v; outer[arg] = v */                                                     \
    X(POP, -1)        /* v -> */                                                                       \
    X(DUP, 1)         /* v -> v v */                                                                   \
    X(DUP2, 2)        /* a b -> a b a b */                                                             \
    X(GETK, 0)        /* obj -> obj[literal[arg]] */                                                   \
    X(GET, -1)        /* obj key -> obj[key]; a: obj is this, the root table behind it */            \
    X(SET, -2)        /* obj key v -> v; obj[key] = v; a: as GET; b: 1 drops v too (a statement) */    \
    X(NEWSLOT, -2)    /* obj key v -> v; obj[key] <- v (a: static member); b: as SET's */              \
    X(DELETE, -1)     /* obj key -> removed value */                                                   \
    X(GETVAR, 1)      /* -> this[literal[arg]], else root[literal[arg]] */                             \
    X(SETVAR, 0)      /* v -> v; this[literal[arg]] = v (else root); b: as SET's */                    \
    X(NEWSLOTVAR, 0)  /* v -> v; this[literal[arg]] <- v; b: as SET's */                               \
    X(ADD, -1)        /* a b -> a + b */                                                               \
    X(SUB, -1)        /* a b -> a - b */                                                               \
    X(MUL, -1)        /* a b -> a * b */                                                               \
    X(DIV, -1)        /* a b -> a / b */                                                               \
    X(MOD, -1)        /* a b -> a % b */                                                               \
    X(BAND, -1)       /* a b -> a & b */                                                               \
    X(BOR, -1)        /* a b -> a | b */                                                               \
    X(BXOR, -1)       /* a b -> a ^ b */                                                               \
    X(SHL, -1)        /* a b -> a << b */                                                              \
    X(SHR, -1)        /* a b -> a >> b */                                                              \
    X(USHR, -1)       /* a b -> a >>> b */                                                             \
    X(EQ, -1)         /* a b -> a == b */                                                              \
    X(NE, -1)         /* a b -> a != b */                                                              \
    X(LT, -1)         /* a b -> a < b */                                                               \
    X(LE, -1)         /* a b -> a <= b */                                                              \
    X(GT, -1)         /* a b -> a > b */                                                               \
    X(GE, -1)         /* a b -> a >= b */                                                              \
    X(CMP3, -1)       /* a b -> a <=> b */                                                             \
    X(ARITHI, 0)      /* a -> a op arg, op = a (ADD..CMP3) with an integer immediate */                \
    X(ARITHK, 0)      /* a -> a op literal[arg], op = a */                                             \
    X(ARITHL, 0)      /* a -> a op slot[arg], op = a */                                                \
    X(ARITHO, 0)      /* a -> a op outer[arg], op = a */                                               \
    X(ARITHLI, 1)     /* -> slot[b] op arg (integer immediate), op = a */                              \
    X(ARITHLK, 1)     /* -> slot[b] op literal[arg], op = a */                                         \
    X(ARITHLL, 1)     /* -> slot[b] op slot[arg], op = a */                                            \
    X(IN, -1)         /* key obj -> key in obj */                                                      \
    X(INSTANCEOF, -1) /* obj cls -> obj instanceof cls */                                              \
    X(UNM, 0)         /* a -> -a */                                                                    \
    X(NOT, 0)         /* a -> !a */                                                                    \
    X(BNOT, 0)        /* a -> ~a */                                                                    \
    X(TYPEOF, 0)      /* a -> typeof a */                                                              \
    X(CLONE, 0)       /* a -> clone a */                                                               \
    X(RESUME, 0)      /* generator -> resumed value */                                                 \
    X(INCLOCAL, 1)    /* -> value; slot[arg] += b-1 (a: 1 postfix gives the old value) */              \
    X(INCOUTER, 1)    /* -> value; outer[arg] += b-1 */                                                \
    X(INCFIELD, -1)   /* obj key -> value; obj[key] += b-1; arg: as GET's a */                         \
    X(INCVAR, 1)      /* -> value; this[literal[arg]] += b-1 */                                        \
    X(STEPLOCAL, 0)   /* slot[arg] += b-1 (a statement: nothing pushed) */                             \
    X(JMP, 0)         /* pc += arg */                                                                  \
    X(JZ, -1)         /* v -> ; if !v: pc += arg */                                                    \
    X(JNZ, -1)        /* v -> ; if v: pc += arg */                                                     \
    X(AND, 0)         /* v -> v (jump, keeping v, if false) or -> (pop and go on) */                   \
    X(OR, 0)          /* v -> v (jump, keeping v, if true) or -> (pop and go on) */                    \
    X(CALL, 0)        /* fn this args[arg-1] -> result (stack effect -arg) */                          \
    X(TAILCALL, 0)    /* like CALL, then returns the result; reuses the frame for script functions */  \
    X(PREPCALL, 0)    /* obj key -> fn obj; a: as GET */                                               \
    X(PREPCALLK, 1)   /* obj -> fn obj, fn = obj[literal[arg]] */                                      \
    X(CLOSURE, 1)     /* defaults[b] -> closure of function[arg] (stack effect 1-b) */                 \
    X(NEWTABLE, 1)    /* -> {}, with room for arg keys */                                              \
    X(NEWARRAY, 1)    /* -> [] with capacity arg */                                                    \
    X(APPEND, -1)     /* arr v -> arr */                                                               \
    X(TABLESLOT, -2)  /* t key v -> t; t[key] <- v */                                                  \
    X(CLASS, 1)       /* [base if a] [attrs if b] -> class */                                          \
    X(NEWMEMBER, -3)  /* cls attrs key v -> cls (a: static) */                                         \
    X(RETURN, -1)     /* v -> ; return v */                                                            \
    X(RETURNNULL, 0)  /* return null */                                                                \
    X(YIELD, -1)      /* v -> ; suspend the generator, yielding v */                                   \
    X(FOREACH, 0)     /* advance slots b..b+3 (container iter key val); when done pc += arg */         \
    X(PUSHTRAP, 0)    /* install a handler at pc + arg */                                              \
    X(POPTRAP, 0)     /* remove arg handlers */                                                        \
    X(THROW, -1)      /* v -> ; raise v */                                                             \
    X(SETTOP, 0)      /* drop to slot arg, closing captured locals above it */                        \
    X(GETBELOW, 1)    /* obj key v -> obj key v obj[key]; a: as GET */                                 \
    X(SWAPARITH, -1)  /* a b -> b op a, op = a (a compound assignment reads its target after its value) */ \
    X(NEWSLOTL, 0)    /* slot[a][literal[arg]] <- slot[b] as a statement (nothing pushed) */           \
    X(SETL, 0)        /* slot[a][literal[arg]] = slot[b] as a statement */                              \
    X(TABLESLOTL, 0)  /* t -> t; t[literal[arg]] <- slot[b] (a table literal's 'name = local') */         \
    X(APPENDL, 0)     /* arr -> arr; slot[arg] appended (an array literal's local) */

enum SQOpcode {
#define SQ_OPENUM(name, effect) OP_##name,
    SQ_OPCODES(SQ_OPENUM)
#undef SQ_OPENUM
        OP_COUNT
};

// Binary operators whose result may go straight to a local: b = slot + 1 stores it there and
// pops it (b = 0 leaves it on the stack).
inline bool sq_storesinlocal(const SQInstruction &in) {
    return in.b == 0 && ((in.op >= OP_ADD && in.op <= OP_CMP3) || in.op == OP_ARITHI || in.op == OP_ARITHK ||
                         in.op == OP_ARITHL || in.op == OP_ARITHO);
}

// Assignments to a field or variable, which may drop their value themselves when used as a statement
// (b = 1: one value fewer on the stack).
inline bool sq_assigns(SQOpcode op) {
    return op == OP_SET || op == OP_NEWSLOT || op == OP_SETVAR || op == OP_NEWSLOTVAR;
}
