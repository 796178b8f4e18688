// sq: runs a script file with the whole standard library, compiles it to a file, or reads lines interactively.
#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdio.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "sqstdsystem.h"
#include "standard_options.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exit statuses of the runner.
constexpr int kExitRuntimeError = 1;
constexpr int kExitCompileError = 254;
constexpr int kExitUsage = 253;

void print_out(HSQUIRRELVM, const SQChar *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stdout, fmt, ap);
    va_end(ap);
}

void print_err(HSQUIRRELVM, const SQChar *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
}

void print_version()
{
    printf("%s %s (%d bits)\n", SQUIRREL_VERSION, SQUIRREL_COPYRIGHT, (int)(sizeof(void *) * 8));
}

const char kUsage[] = "usage: sq <options> <scriptpath [args]>.\n"
                      "Available options are:\n"
                      "   -c              compiles the file to bytecode(default output 'out.cnut')\n"
                      "   -o              specifies output file for the -c option\n"
                      "   -d              generates debug infos\n"
                      "   -v              displays version infos\n"
                      "   -h              prints help\n"
                      "   --help, --version  this text; the version of Z64 Aradad this sq belongs to\n";

void print_usage()
{
    fputs(kUsage, stderr);
}

// A VM with every standard library in its root table, the root table left pushed. The order in which the
// libraries (and each library its globals) are registered lays out the root table, and with it the order
// in which scripts iterate it: this order gives the reference interpreter's.
HSQUIRRELVM open_vm(bool debuginfo)
{
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, print_out, print_err);
    sq_enabledebuginfo(v, debuginfo ? SQTrue : SQFalse);
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    sqstd_register_iolib(v);
    sqstd_register_systemlib(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sqstd_seterrorhandlers(v);
    return v;
}

// "Error [message]" on stdout, for failures to load or compile.
void print_last_error(HSQUIRRELVM v)
{
    const SQChar *msg = "unknown";
    sq_getlasterror(v);
    if (sq_gettype(v, -1) == OT_STRING)
        sq_getstring(v, -1, &msg);
    printf("Error [%s]\n", msg);
    sq_pop(v, 1);
}

int compile_only(HSQUIRRELVM v, const char *script, const char *output)
{
    if (SQ_FAILED(sqstd_loadfile(v, script, SQTrue))) {
        print_last_error(v);
        return kExitCompileError;
    }
    if (SQ_FAILED(sqstd_writeclosuretofile(v, output))) {
        print_last_error(v);
        return kExitCompileError;
    }
    return 0;
}

// Runs the script with the root table as 'this' and the arguments as strings in vargv.
int run_script(HSQUIRRELVM v, const char *script, int argc, char **argv)
{
    if (SQ_FAILED(sqstd_loadfile(v, script, SQTrue))) {
        print_last_error(v);
        return kExitCompileError;
    }
    sq_pushroottable(v);
    for (int i = 0; i < argc; i++)
        sq_pushstring(v, argv[i], -1);
    if (SQ_FAILED(sq_call(v, argc + 1, SQTrue, SQTrue)))
        return kExitRuntimeError;
    SQInteger status = 0;
    if (sq_gettype(v, -1) == OT_INTEGER)
        sq_getinteger(v, -1, &status);
    return (int)status;
}

// Reads lines from stdin and runs each; a line starting with '=' prints the value of its expression.
int interactive(HSQUIRRELVM v)
{
    print_version();
    char line[4096];
    for (;;) {
        printf("sq>");
        fflush(stdout);
        if (!fgets(line, sizeof line, stdin))
            break;
        std::string code = line;
        while (!code.empty() && (code.back() == '\n' || code.back() == '\r'))
            code.pop_back();
        if (code == "quit")
            break;
        bool show = !code.empty() && code[0] == '=';
        if (show)
            code = "return (" + code.substr(1) + ")";
        SQInteger top = sq_gettop(v);
        if (SQ_SUCCEEDED(sq_compilebuffer(v, code.c_str(), (SQInteger)code.size(), "interactive console", SQTrue))) {
            sq_pushroottable(v);
            if (SQ_SUCCEEDED(sq_call(v, 1, show ? SQTrue : SQFalse, SQTrue)) && show) {
                sq_tostring(v, -1);
                const SQChar *s = nullptr;
                if (SQ_SUCCEEDED(sq_getstring(v, -1, &s)))
                    printf("%s\n", s);
            }
        }
        sq_settop(v, top);
    }
    printf("\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (answer_standard_option(argc, argv, "sq", kUsage))
        return 0;
    bool compile = false, debuginfo = false;
    const char *output = "out.cnut";
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const char *opt = argv[i];
        if (!strcmp(opt, "-v")) {
            print_version();
            return 0;
        } else if (!strcmp(opt, "-h")) {
            print_version();
            print_usage();
            return 0;
        } else if (!strcmp(opt, "-c")) {
            compile = true;
        } else if (!strcmp(opt, "-d")) {
            debuginfo = true;
        } else if (!strcmp(opt, "-o") && i + 1 < argc) {
            output = argv[++i];
        } else {
            fprintf(stderr, "unknown parameter '%s'\n", opt);
            print_usage();
            return kExitUsage;
        }
    }
    HSQUIRRELVM v = open_vm(debuginfo);
    int status;
    if (i >= argc)
        status = compile ? (print_usage(), kExitUsage) : interactive(v);
    else if (compile)
        status = compile_only(v, argv[i], output);
    else
        status = run_script(v, argv[i], argc - i - 1, argv + i + 1);
    fflush(stdout);
    sq_close(v);
    return status;
}
