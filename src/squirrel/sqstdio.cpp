// Standard library: file streams, script loading (source or compiled) and compiled-closure files.
#include "sqstdio.h"
#include "sqstdstream.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Wraps a C FILE*. Closing an owned handle sets f_ to null, and the reading, writing and seeking
// methods pass f_ on without testing it, so IsValid() must be checked before they are used.
class File final : public SQStream {
public:
    File(FILE *f, bool owns) : f_(f), owns_(owns) {}
    ~File() override { Close(); }
    SQInteger Read(void *buffer, SQInteger size) override { return (SQInteger)fread(buffer, 1, (size_t)size, f_); }
    SQInteger Write(const void *buffer, SQInteger size) override
    {
        return (SQInteger)fwrite(buffer, 1, (size_t)size, f_);
    }
    bool Flush() override { return fflush(f_) == 0; }
    SQInteger Tell() override { return (SQInteger)ftell(f_); }
    // The position at the end: -1 on a stream without positions (a pipe), as Squirrel 3.1 measures it.
    SQInteger Len() override
    {
        // Measures by seeking to the end, then goes back to the saved position so the caller's
        // place in the file is kept.
        long here = ftell(f_);
        if (here < 0)
            return -1;
        fseek(f_, 0, SEEK_END);
        long end = ftell(f_);
        fseek(f_, here, SEEK_SET);
        return (SQInteger)end;
    }
    bool Seek(SQInteger offset, SQStreamOrigin origin) override
    {
        int whence = origin == SQ_SEEK_BEGIN ? SEEK_SET : origin == SQ_SEEK_CUR ? SEEK_CUR : SEEK_END;
        return fseek(f_, (long)offset, whence) == 0;
    }
    bool IsValid() override { return f_ != nullptr; }
    // At the end when the position is the file's length (a position past it is not the end).
    bool EOS() override { return f_ && Tell() == Len(); }
    // The handle stays under this object's ownership rule; it is null once an owned file has been
    // closed.
    FILE *Handle() { return f_; }
    // A handle the file does not own (stdin, stdout, stderr) stays open and usable.
    void Close()
    {
        if (f_ && owns_) {
            fclose(f_);
            // Lets Close() be called again, and the destructor run after an explicit close,
            // without a second fclose.
            f_ = nullptr;
        }
    }

private:
    FILE *f_;
    bool owns_;
};

File *self_file(HSQUIRRELVM v, SQInteger idx)
{
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &up, (SQUserPointer)(uintptr_t)SQSTD_FILE_TYPE_TAG)))
        return nullptr;
    return static_cast<File *>(up);
}

// Deleting the File closes an owned handle, so a script file that is simply dropped is closed when
// its instance is released.
SQInteger file_release(SQUserPointer p, SQInteger)
{
    delete static_cast<File *>(p);
    return 1;
}

// file(path, mode) opens a file (the C library judges the mode); file(userpointer, owns) wraps a FILE*
// handed over by sqstd_createfile.
SQInteger file_constructor(HSQUIRRELVM v)
{
    FILE *f = nullptr;
    bool owns = true;
    // Both arguments must be strings to open a path; a path with a mode of another type ends in
    // "wrong parameter".
    if (sq_gettype(v, 2) == OT_STRING && sq_gettype(v, 3) == OT_STRING) {
        const SQChar *path = nullptr, *mode = nullptr;
        sq_getstring(v, 2, &path);
        sq_getstring(v, 3, &mode);
        f = fopen(path, mode);
        if (!f)
            return sq_throwerror(v, "cannot open file");
    } else if (sq_gettype(v, 2) == OT_USERPOINTER) {
        SQUserPointer up = nullptr;
        sq_getuserpointer(v, 2, &up);
        f = static_cast<FILE *>(up);
        SQBool b = SQTrue;
        sq_getbool(v, 3, &b);
        owns = b != SQFalse;
        if (!f)
            return sq_throwerror(v, "invalid file handle");
    } else {
        return sq_throwerror(v, "wrong parameter");
    }
    File *file = new (std::nothrow) File(f, owns);
    // An owned handle must not leak on failure. If the File exists, deleting it closes the handle;
    // if its allocation failed, fclose is called directly. A handle that is not owned stays open
    // for its holder.
    if (!file || SQ_FAILED(sq_setinstanceup(v, 1, file))) {
        if (file)
            delete file;
        else if (owns)
            fclose(f);
        return sq_throwerror(v, "cannot create file object");
    }
    sq_setreleasehook(v, 1, file_release);
    return 0;
}

// Closing anything but a file does nothing, as in Squirrel 3.1.
SQInteger file_close(HSQUIRRELVM v)
{
    if (File *f = self_file(v, 1))
        f->Close();
    return 0;
}

SQInteger file_typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "file", -1);
    return 1;
}

// A file's handle has one owner: a clone would share it.
SQInteger file_cloned(HSQUIRRELVM v)
{
    return sq_throwerror(v, "this object cannot be cloned");
}

// The constructor's mask checks only 'this', because its two arguments have two accepted forms
// that file_constructor tells apart itself.
const SQRegFunction file_methods[] = {
    {"constructor", file_constructor, 3, "x"},
    {"close", file_close, 1, "x"},
    {"_typeof", file_typeof, 1, "x"},
    {"_cloned", file_cloned, 2, "xx"},
    {nullptr, nullptr, 0, nullptr}};

SQRESULT create_file_class(HSQUIRRELVM v)
{
    return sqstd_newstreamclass(v, (SQUserPointer)(uintptr_t)SQSTD_FILE_TYPE_TAG, file_methods);
}

// One class per VM, kept in the registry under this key and built on first use.
SQRESULT push_file_class(HSQUIRRELVM v)
{
    return sqstd_pushclass(v, "std_file", create_file_class);
}

// Reads in chunks until nothing more comes, so the size need not be known beforehand. On a read
// error it returns false with the bytes read so far left in out.
bool read_whole_file(const SQChar *filename, std::vector<unsigned char> &out)
{
    FILE *f = fopen(filename, "rb");
    if (!f)
        return false;
    unsigned char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before the handle is closed.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// Handles values up to 0xFFFF, which is all the 16-bit units of source_text can give. 0xE9 becomes
// C3 A9 and 0x20AC becomes E2 82 AC. Each unit is encoded on its own, so surrogate pairs are not
// joined.
void append_utf8(std::string &s, uint32_t c)
{
    if (c < 0x80) {
        s += (char)c;
    } else if (c < 0x800) {
        s += (char)(0xC0 | (c >> 6));
        s += (char)(0x80 | (c & 0x3F));
    } else {
        s += (char)(0xE0 | (c >> 12));
        s += (char)(0x80 | ((c >> 6) & 0x3F));
        s += (char)(0x80 | (c & 0x3F));
    }
}

// Source text as UTF-8: a UTF-8 byte order mark is dropped, UCS-2 text (either byte order, marked) converted.
std::string source_text(const std::vector<unsigned char> &raw)
{
    size_t n = raw.size();
    if (n >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF)
        return std::string(raw.begin() + 3, raw.end());
    if (n >= 2 && ((raw[0] == 0xFF && raw[1] == 0xFE) || (raw[0] == 0xFE && raw[1] == 0xFF))) {
        bool little = raw[0] == 0xFF;
        std::string s;
        // Starts after the mark and takes two bytes at a time; an odd last byte is dropped. After
        // FF FE, the bytes 41 00 give 0x41, the letter A.
        for (size_t i = 2; i + 1 < n; i += 2)
            append_utf8(s, little ? raw[i] | (raw[i + 1] << 8) : (raw[i] << 8) | raw[i + 1]);
        return s;
    }
    // Without a mark the bytes are passed on unchanged.
    return std::string(raw.begin(), raw.end());
}

// A read cursor over borrowed bytes: the buffer must outlive it.
struct ByteReader {
    const unsigned char *p;
    size_t left;
};

// Read callback for sq_readclosure. It hands out at most what is left: asked for 8 bytes with 3
// remaining it returns 3, and after that 0.
SQInteger read_bytes(SQUserPointer up, SQUserPointer dst, SQInteger size)
{
    ByteReader *r = static_cast<ByteReader *>(up);
    if (size <= 0)
        return 0;
    size_t n = (size_t)size < r->left ? (size_t)size : r->left;
    memcpy(dst, r->p, n);
    r->p += n;
    r->left -= n;
    return (SQInteger)n;
}

// Write callback for sq_writeclosure; a count below size tells of a failed write.
SQInteger write_file(SQUserPointer up, SQUserPointer src, SQInteger size)
{
    return (SQInteger)fwrite(src, 1, (size_t)size, static_cast<FILE *>(up));
}

// Compares the first two bytes with the tag as this machine stores it in memory. A file shorter
// than that counts as source.
bool is_compiled(const std::vector<unsigned char> &raw)
{
    uint16_t tag = SQ_BYTECODE_STREAM_TAG;
    return raw.size() >= 2 && memcmp(raw.data(), &tag, 2) == 0;
}

SQInteger io_dofile(HSQUIRRELVM v)
{
    const SQChar *path = nullptr;
    SQBool raise = SQFalse;
    sq_getstring(v, 2, &path);
    // The third argument is optional; without it compile errors are not reported.
    if (sq_gettop(v) >= 3)
        sq_getbool(v, 3, &raise);
    sq_push(v, 1); // the caller's 'this' runs the script
    if (SQ_FAILED(sqstd_dofile(v, path, SQTrue, raise)))
        return SQ_ERROR;
    return 1;
}

SQInteger io_loadfile(HSQUIRRELVM v)
{
    const SQChar *path = nullptr;
    SQBool raise = SQFalse;
    sq_getstring(v, 2, &path);
    if (sq_gettop(v) >= 3)
        sq_getbool(v, 3, &raise);
    if (SQ_FAILED(sqstd_loadfile(v, path, raise)))
        return SQ_ERROR;
    return 1;
}

SQInteger io_writeclosuretofile(HSQUIRRELVM v)
{
    const SQChar *path = nullptr;
    sq_getstring(v, 2, &path);
    // sqstd_writeclosuretofile works on the top of the stack, so the closure argument is copied
    // there.
    sq_push(v, 3);
    if (SQ_FAILED(sqstd_writeclosuretofile(v, path)))
        return SQ_ERROR;
    return 1; // the closure
}

// -2 means at least 'this' and the path, leaving the boolean optional; a given argument must still
// match its mask letter.
const SQRegFunction io_globals[] = {
    {"loadfile", io_loadfile, -2, ".sb"},
    {"dofile", io_dofile, -2, ".sb"},
    {"writeclosuretofile", io_writeclosuretofile, 3, ".sc"},
    {nullptr, nullptr, 0, nullptr}};

} // namespace

SQFILE sqstd_fopen(const SQChar *filename, const SQChar *mode)
{
    return fopen(filename, mode);
}

// As with fread, the result counts whole items of the given size, not bytes.
SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    return (SQInteger)fread(buffer, (size_t)size, (size_t)count, static_cast<FILE *>(file));
}

SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    return (SQInteger)fwrite(buffer, (size_t)size, (size_t)count, static_cast<FILE *>(file));
}

// origin is SQ_SEEK_BEGIN, SQ_SEEK_CUR or SQ_SEEK_END.
SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin)
{
    // Translated by name, so the SQ_SEEK_ values need not equal the C library's. The result is
    // fseek's own, 0 for success, whereas File::Seek returns true.
    int whence = origin == SQ_SEEK_BEGIN ? SEEK_SET : origin == SQ_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return fseek(static_cast<FILE *>(file), (long)offset, whence);
}

SQInteger sqstd_ftell(SQFILE file)
{
    return ftell(static_cast<FILE *>(file));
}

SQInteger sqstd_fflush(SQFILE file)
{
    return fflush(static_cast<FILE *>(file));
}

// A File object wrapping the same handle is not told, so a handle that such an object owns must be
// closed through that object.
SQInteger sqstd_fclose(SQFILE file)
{
    return fclose(static_cast<FILE *>(file));
}

// True only after a read has run into the end, unlike File::EOS, which compares the position with
// the length.
SQInteger sqstd_feof(SQFILE file)
{
    return feof(static_cast<FILE *>(file));
}

// Leaves a new file object on the stack. With own set, that object closes the handle when it is
// closed or released.
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own)
{
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(push_file_class(v)))
        return SQ_ERROR;
    // Three parameters: the root table as 'this', then the handle and the ownership flag, which
    // take the user pointer branch of file_constructor.
    sq_pushroottable(v);
    sq_pushuserpointer(v, file);
    sq_pushbool(v, own);
    if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    // Removes the class, which sq_call left below the new instance.
    sq_remove(v, -2);
    return SQ_OK;
}

SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE *file)
{
    File *f = self_file(v, idx);
    if (!f)
        return sq_throwerror(v, "not a file");
    *file = f->Handle();
    return SQ_OK;
}

// On success the closure is left on the stack. Compiled code is recognised before any text
// conversion, as its bytes must reach the reader unchanged.
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar *filename, SQBool printerror)
{
    std::vector<unsigned char> raw;
    // A missing name, a failed open and a read error all give this one message.
    if (!filename || !read_whole_file(filename, raw))
        return sq_throwerror(v, "cannot open the file");
    if (is_compiled(raw)) {
        ByteReader r{raw.data(), raw.size()};
        return sq_readclosure(v, read_bytes, &r);
    }
    std::string text = source_text(raw);
    // The file name goes along as the source name used in error reports.
    return sq_compilebuffer(v, text.data(), (SQInteger)text.size(), filename, printerror);
}

// The caller pushes 'this' for the script first, and it is still on the stack afterwards.
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar *filename, SQBool retval, SQBool printerror)
{
    if (SQ_FAILED(sqstd_loadfile(v, filename, printerror)))
        return SQ_ERROR;
    // The loaded closure now lies above the caller's 'this', so -2 copies that as the call's one
    // parameter.
    sq_push(v, -2);
    if (SQ_FAILED(sq_call(v, 1, retval, SQTrue))) {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    // The closure is still on the stack: below the result if one was asked for, otherwise on top.
    sq_remove(v, retval ? -2 : -1);
    return SQ_OK;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar *filename)
{
    FILE *f = filename ? fopen(filename, "wb") : nullptr;
    if (!f)
        return sq_throwerror(v, "cannot open the file");
    SQRESULT r = sq_writeclosure(v, write_file, f);
    // fclose writes out buffered data, so a full disk may show only here. The file is closed in
    // either case, and an earlier write error is returned in preference to this one.
    if (fclose(f) != 0 && SQ_SUCCEEDED(r))
        return sq_throwerror(v, "io error");
    return r;
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v)
{
    // readblob creates blobs, so the blob class must exist even when only this library is registered.
    if (SQ_FAILED(sqstd_pushblobclass(v)))
        return SQ_ERROR;
    // Only the class's entry in the registry was wanted; popping it puts the caller's table back
    // on top.
    sq_pop(v, 1);
    sqstd_addfunctions(v, io_globals, false);
    sq_pushstring(v, "file", -1);
    if (SQ_FAILED(push_file_class(v))) {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    sq_newslot(v, -3, SQFalse);
    const struct {
        const char *name;
        FILE *handle;
    } std_files[] = {{"stdout", stdout}, {"stdin", stdin}, {"stderr", stderr}};
    for (const auto &sf : std_files) {
        sq_pushstring(v, sf.name, -1);
        // SQFalse leaves these handles with the process: a script that closes stdout, or drops the
        // object, does not close the real stream.
        if (SQ_FAILED(sqstd_createfile(v, sf.handle, SQFalse))) {
            // Removes the pending slot name, so only the caller's table remains on top.
            sq_pop(v, 1);
            return SQ_ERROR;
        }
        sq_newslot(v, -3, SQFalse);
    }
    return SQ_OK;
}
