// Shared helpers for the engine's embedding tests: a VM with captured print and error output.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "squirrel.h"

// The VM's print, error and compile error callbacks write into the three strings of an SqOutput,
// which they find through the VM's shared foreign pointer. SqVmTest opens a VM for each test,
// points it at its own io and only then installs the callbacks. Its helpers run text, register
// natives and read back globals or the last error, and they leave the stack at the height they
// found.
struct SqOutput {
    std::string out, err, compile;
};

inline void sqtest_vprint(std::string &dst, const SQChar *fmt, va_list ap) {
    char buf[4096];
    // One message is cut after 4095 characters.
    vsnprintf(buf, sizeof buf, fmt, ap);
    dst += buf;
}

inline SqOutput *sqtest_output(HSQUIRRELVM v) { return static_cast<SqOutput *>(sq_getsharedforeignptr(v)); }

inline void sqtest_print(HSQUIRRELVM v, const SQChar *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    sqtest_vprint(sqtest_output(v)->out, fmt, ap);
    va_end(ap);
}

inline void sqtest_error(HSQUIRRELVM v, const SQChar *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    sqtest_vprint(sqtest_output(v)->err, fmt, ap);
    va_end(ap);
}

inline void sqtest_compileerror(HSQUIRRELVM v, const SQChar *desc, const SQChar *src, SQInteger line,
                                SQInteger col) {
    char buf[512];
    snprintf(buf, sizeof buf, "%s:%lld:%lld:%s", src, (long long)line, (long long)col, desc);
    // Messages are appended, so a test that expects a fresh one clears the string first.
    sqtest_output(v)->compile += buf;
}

class SqVmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        v = sq_open(1024);
        sq_setsharedforeignptr(v, &io);
        sq_setprintfunc(v, sqtest_print, sqtest_error);
        sq_setcompilererrorhandler(v, sqtest_compileerror);
    }
    // Output during the close can still reach io, since members are destroyed after TearDown.
    void TearDown() override { sq_close(v); }

    // Compiles and runs src with the root table as 'this'; the stack is left as it was.
    SQRESULT run(const std::string &src, bool raiseerror = true) {
        SQInteger top = sq_gettop(v);
        SQRESULT r = sq_compilebuffer(v, src.c_str(), (SQInteger)src.size(), "test", SQTrue);
        if (SQ_SUCCEEDED(r)) {
            sq_pushroottable(v);
            r = sq_call(v, 1, SQFalse, raiseerror ? SQTrue : SQFalse);
        }
        // Drops the closure that sq_call leaves behind, and works for a failed compile too.
        sq_settop(v, top);
        return r;
    }

    std::string lasterror() {
        sq_getlasterror(v);
        const SQChar *s = "";
        if (sq_gettype(v, -1) == OT_STRING) sq_getstring(v, -1, &s);
        // Copied before the pop, because the characters belong to the VM.
        std::string r = s;
        sq_pop(v, 1);
        return r;
    }

    // Reads a global as a string through sq_tostring.
    std::string global(const char *name) {
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        std::string r = "<missing>";
        if (SQ_SUCCEEDED(sq_get(v, -2))) {
            sq_tostring(v, -1);
            const SQChar *s;
            sq_getstring(v, -1, &s);
            r = s;
            // Removes the value and the string sq_tostring pushed. A failed sq_get has already
            // taken the key, so only the root table is left in both cases.
            sq_pop(v, 2);
        }
        sq_pop(v, 1);
        return r;
    }

    void registerfn(const char *name, SQFUNCTION f, SQInteger nparams = 0, const SQChar *mask = nullptr) {
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        sq_newclosure(v, f, 0);
        if (nparams || mask) sq_setparamscheck(v, nparams, mask);
        sq_setnativeclosurename(v, -1, name);
        // Index -3 is the root table, below the name and the closure.
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
    }

    HSQUIRRELVM v = nullptr;
    SqOutput io;
};
