// Lexer: turns script text into tokens with their line and column.
#pragma once

#include <cstring>
#include <string>

#include "squirrel.h"

enum SQTokenKind {
    TK_EOF = 0,
    // single characters use their own code below 256
    TK_IDENTIFIER = 256, TK_STRING, TK_INTEGER, TK_FLOAT,
    TK_EQ, TK_NE, TK_LE, TK_GE, TK_CMP3, TK_AND, TK_OR, TK_INC, TK_DEC,
    TK_PLUSEQ, TK_MINUSEQ, TK_MULEQ, TK_DIVEQ, TK_MODEQ, TK_SHL, TK_SHR, TK_USHR,
    TK_NEWSLOT, TK_DOUBLECOLON, TK_VARPARAMS, TK_ATTR_OPEN, TK_ATTR_CLOSE,
    // keywords
    TK_BASE, TK_BREAK, TK_CASE, TK_CATCH, TK_CLASS, TK_CLONE, TK_CONTINUE, TK_CONST, TK_DEFAULT,
    TK_DELETE, TK_DO, TK_ELSE, TK_ENUM, TK_EXTENDS, TK_FOR, TK_FOREACH, TK_FUNCTION, TK_IF, TK_IN, TK_LOCAL,
    TK_NULL, TK_RESUME, TK_RETURN, TK_SWITCH, TK_THIS, TK_THROW, TK_TRY, TK_TYPEOF, TK_WHILE,
    TK_YIELD, TK_CONSTRUCTOR, TK_INSTANCEOF, TK_TRUE, TK_FALSE, TK_STATIC, TK_LINE, TK_FILE,
};

// A compile error: message plus position; the compiler reports it.
struct SQCompileError {
    std::string msg;
    SQInteger line, col;
};

struct SQLexer {
    SQLexer(const char *src, SQInteger len) : p(src), end(src + len) {
        // a NUL byte ends the source, as it ends Squirrel 3.1's reading of it
        if (const void *nul = len > 0 ? memchr(src, 0, (size_t)len) : nullptr) end = static_cast<const char *>(nul);
    }
    int next();               // scans the next token into tok and returns it
    static std::string tokname(int tok);
    [[noreturn]] void error(const std::string &msg) const;

    int tok = 0;
    std::string sval; // identifier or string text
    SQInteger ival = 0;
    SQFloat fval = 0;
    SQInteger line = 1, col = 1;       // position of the current character
    SQInteger tokline = 1, tokcol = 1; // position of the token start
    // Column errors are reported at: characters read on this line, counted from 0 on the first line
    // and from 1 after a newline between tokens (newlines inside comments and strings do not reset it).
    SQInteger errcol = 0;
    bool prevnewline = false;          // a newline came before this token
    int prevtok = 0;                   // the token consumed before this one

  private:
    int peekc(SQInteger ahead = 0) const { return p + ahead < end ? (unsigned char)p[ahead] : -1; }
    void advance();
    int readstring(int quote, bool verbatim);
    void appendutf8(unsigned c);
    int readnumber();
    void skipblockcomment();
    const char *p, *end;
};
