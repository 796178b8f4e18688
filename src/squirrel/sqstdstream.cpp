// Standard library: script methods shared by every stream object (file and blob).
#include "sqstdstream.h"
#include "sqstdreg.h"
#include "sqstdblob.h"
#include <cstring>
#include <cstdint>
#include <vector>

namespace {

// `this` must be a stream ("invalid type tag" for any other value) that is still open.
#define SELF_STREAM(v, s)                                                                            \
    SQUserPointer s##up = nullptr;                                                                   \
    if (SQ_FAILED(sq_getinstanceup(v, 1, &s##up, (SQUserPointer)(uintptr_t)SQSTD_STREAM_TYPE_TAG))) \
        return sq_throwerror(v, "invalid type tag");                                                 \
    SQStream *s = static_cast<SQStream *>(s##up);                                                    \
    if (!s || !s->IsValid())                                                                         \
        return sq_throwerror(v, "the stream is invalid");

// Reads up to `size` bytes in chunks, so that a huge request on a pipe allocates only what arrives.
SQInteger stream_readblob(HSQUIRRELVM v)
{
    // SELF_STREAM declares `s` and returns from the native with an error if `this` is not an open
    // stream, so the code below it can use `s` directly.
    SELF_STREAM(v, s);
    SQInteger size = 0;
    sqstd_tointeger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "negative size");
    // Seekable streams know what is left; pipes report nothing and are simply read.
    SQInteger len = s->Len(), pos = s->Tell();
    // A request is cut to what is left: with len 10 and pos 7, a size of 100 becomes 3. At or past
    // the end nothing is cut, and the read loop finds out by itself that no bytes come.
    if (pos >= 0 && len > pos && size > len - pos)
        size = len - pos;
    std::vector<unsigned char> buf;
    // Chunks smaller than a stdio buffer: the C library reads a larger request straight into the
    // destination, and on a stream written last (stdout) that drops the output still buffered.
    const SQInteger kChunk = 1024;
    while ((SQInteger)buf.size() < size) {
        // The last chunk takes only the remainder, so 2500 bytes are asked for as 1024, 1024 and
        // 452.
        SQInteger want = size - (SQInteger)buf.size() < kChunk ? size - (SQInteger)buf.size() : kChunk;
        size_t at = buf.size();
        buf.resize(at + (size_t)want);
        SQInteger got = s->Read(buf.data() + at, want);
        // The buffer was grown for the whole chunk before the read; shrink it to what arrived,
        // counting a negative result as zero, so that buf.size() stays the number of valid bytes.
        buf.resize(at + (size_t)(got > 0 ? got : 0));
        if (got < want)
            break;
    }
    // Work is charged by bytes actually read, not by the size asked for, and also when the call
    // then fails for lack of data.
    sq_chargework(v, (SQInteger)buf.size());
    // A requested size of 0 skips the loop and ends here too, so an empty blob is never returned.
    if (buf.empty())
        return sq_throwerror(v, "no data left to read");
    SQUserPointer data = sqstd_createblob(v, (SQInteger)buf.size());
    if (!data)
        return SQ_ERROR;
    if (!buf.empty())
        memcpy(data, buf.data(), buf.size());
    return 1;
}

// True when exactly n bytes arrived.
bool read_exact(SQStream *s, void *dst, SQInteger n)
{
    return s->Read(dst, n) == n;
}

// Reads one number whose width and type are chosen by a format character code. The bytes go into a
// union and are taken out through the member that matches the format, so they are interpreted in
// the machine's own byte order.
SQInteger stream_readn(HSQUIRRELVM v)
{
    SELF_STREAM(v, s);
    SQInteger format = 0;
    sqstd_tointeger(v, 2, &format);
    union {
        int64_t l;
        int32_t i;
        int16_t sh;
        uint16_t w;
        int8_t c;
        uint8_t b;
        float f;
        double d;
    } u;
    // A code not in this table leaves size at 0 and is refused before the read, so a bad format
    // consumes nothing from the stream.
    static const struct {
        char code;
        SQInteger size;
    } sizes[] = {{'l', 8}, {'i', 4}, {'s', 2}, {'w', 2}, {'c', 1}, {'b', 1}, {'f', 4}, {'d', 8}};
    SQInteger size = 0;
    for (const auto &e : sizes)
        if (e.code == format)
            size = e.size;
    if (!size)
        return sq_throwerror(v, "invalid format");
    if (!read_exact(s, &u, size))
        return sq_throwerror(v, "io error");
    switch (format) {
    // The member chosen decides the sign: a byte 0xFF gives -1 with 'c' and 255 with 'b'.
    case 'l': sq_pushinteger(v, u.l); break;
    case 'i': sq_pushinteger(v, u.i); break;
    case 's': sq_pushinteger(v, u.sh); break;
    case 'w': sq_pushinteger(v, u.w); break;
    case 'c': sq_pushinteger(v, u.c); break;
    case 'b': sq_pushinteger(v, u.b); break;
    case 'f': sq_pushfloat(v, u.f); break;
    // Only 'd' can get here, since the size lookup has refused every other code.
    default: sq_pushfloat(v, (SQFloat)u.d); break;
    }
    return 1;
}

SQInteger stream_writeblob(HSQUIRRELVM v)
{
    SELF_STREAM(v, s);
    SQUserPointer data = nullptr;
    if (SQ_FAILED(sqstd_getblob(v, 2, &data)))
        return sq_throwerror(v, "invalid parameter");
    SQInteger size = sqstd_getblobsize(v, 2);
    // An empty blob skips the write and returns 0; a partial write counts as an error.
    if (size > 0 && s->Write(data, size) != size)
        return sq_throwerror(v, "io error");
    sq_chargework(v, size);
    sq_pushinteger(v, size);
    return 1;
}

// `this` as a stream that is still open; null for anything else.
SQStream *direct_stream(const HSQOBJECT &self)
{
    SQStream *s = static_cast<SQStream *>(sqstd_instanceup(self, (SQUserPointer)(uintptr_t)SQSTD_STREAM_TYPE_TAG));
    return s && s->IsValid() ? s : nullptr;
}

// writen's work, also the engine's frameless shortcut of it: the number in the format's width.
bool stream_writen_direct(const HSQOBJECT *args, SQInteger, HSQOBJECT *ret)
{
    // Each false return comes before ret is touched or anything is written, so the caller can
    // still report the error.
    SQStream *s = direct_stream(args[0]);
    if (!s)
        return false;
    // args[0] is `this`. The number and the format are read as float or else as integer with no
    // further check, which relies on the "xnn" type mask of the method table.
    const HSQOBJECT &n = args[1], &fmt = args[2];
    SQInteger format = fmt._type == OT_FLOAT ? (SQInteger)fmt._unVal.fFloat : fmt._unVal.nInteger;
    // The value is prepared both ways: integer formats use i, with a float's fraction dropped, and
    // 'f' and 'd' use f.
    SQInteger i = n._type == OT_FLOAT ? (SQInteger)n._unVal.fFloat : n._unVal.nInteger;
    SQFloat f = n._type == OT_FLOAT ? n._unVal.fFloat : (SQFloat)n._unVal.nInteger;
    union {
        int64_t l;
        int32_t i;
        int16_t sh;
        uint16_t w;
        int8_t c;
        uint8_t b;
        float f;
        double d;
    } u;
    SQInteger size;
    switch (format) {
    // The narrowing casts keep the low bits instead of reporting a range error: 300 written as 'b'
    // stores 44, and -1 as 'w' stores 65535.
    case 'l': u.l = i; size = 8; break;
    case 'i': u.i = (int32_t)i; size = 4; break;
    case 's': u.sh = (int16_t)i; size = 2; break;
    case 'w': u.w = (uint16_t)i; size = 2; break;
    case 'c': u.c = (int8_t)i; size = 1; break;
    case 'b': u.b = (uint8_t)i; size = 1; break;
    case 'f': u.f = f; size = 4; break;
    case 'd': u.d = f; size = 8; break;
    default: return false;
    }
    s->Write(&u, size); // a refused write (a file opened for reading) is not an error here
    ret->_type = OT_NULL;
    ret->_unVal.raw = 0;
    return true;
}

SQInteger stream_writen(HSQUIRRELVM v)
{
    // The shortcut does the whole job when it can. When it declines, the stream check below
    // reports a bad `this`, which leaves the format as the only remaining cause.
    if (sqstd_rundirect(v, stream_writen_direct))
        return 1;
    SELF_STREAM(v, s);
    return sq_throwerror(v, "invalid format");
}

SQInteger stream_seek(HSQUIRRELVM v)
{
    SELF_STREAM(v, s);
    SQInteger offset = 0, origin = 'b';
    sqstd_tointeger(v, 2, &offset);
    // The stack count includes `this`, so the origin is present only from 3 up; without it the
    // offset counts from the beginning.
    if (sq_gettop(v) > 2)
        sqstd_tointeger(v, 3, &origin);
    SQStreamOrigin o;
    switch (origin) {
    case 'b': o = SQ_SEEK_BEGIN; break;
    case 'c': o = SQ_SEEK_CUR; break;
    case 'e': o = SQ_SEEK_END; break;
    default: return sq_throwerror(v, "invalid origin");
    }
    // A failed seek is returned as -1, not thrown, so scripts have to test the result.
    sq_pushinteger(v, s->Seek(offset, o) ? 0 : -1);
    return 1;
}

SQInteger stream_tell(HSQUIRRELVM v)
{
    SELF_STREAM(v, s);
    sq_pushinteger(v, s->Tell());
    return 1;
}

// len() as the engine's frameless shortcut.
bool stream_len_direct(const HSQOBJECT *args, SQInteger, HSQOBJECT *ret)
{
    SQStream *s = direct_stream(args[0]);
    if (!s)
        return false;
    ret->_type = OT_INTEGER;
    ret->_unVal.nInteger = s->Len();
    return true;
}

SQInteger stream_len(HSQUIRRELVM v)
{
    SELF_STREAM(v, s);
    sq_pushinteger(v, s->Len());
    return 1;
}

SQInteger stream_flush(HSQUIRRELVM v)
{
    SELF_STREAM(v, s);
    if (s->Flush())
        sq_pushinteger(v, 1);
    else
        sq_pushnull(v);
    return 1;
}

SQInteger stream_eos(HSQUIRRELVM v)
{
    SELF_STREAM(v, s);
    // 1 at the end, null before it
    if (s->EOS())
        sq_pushinteger(v, 1);
    else
        sq_pushnull(v);
    return 1;
}

// The count includes `this`: a positive one is exact, a negative one a minimum, which is how
// seek's origin stays optional. In the masks x is an instance and n an integer or float. The null
// entry ends the list.
const SQRegFunction stream_methods[] = {
    {"readblob", stream_readblob, 2, "xn"},
    {"readn", stream_readn, 2, "xn"},
    {"writeblob", stream_writeblob, -2, "xx"},
    {"writen", stream_writen, 3, "xnn"},
    {"seek", stream_seek, -2, "xnn"},
    {"tell", stream_tell, 1, "x"},
    {"len", stream_len, 1, "x"},
    {"eos", stream_eos, 1, "x"},
    {"flush", stream_flush, 1, "x"},
    {nullptr, nullptr, 0, nullptr}};

SQRESULT create_stream_base(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_newclass(v, SQFalse)))
        return SQ_ERROR;
    // This tag is what SELF_STREAM and direct_stream look for; classes derived from this one pass
    // the check through their base.
    sq_settypetag(v, -1, (SQUserPointer)(uintptr_t)SQSTD_STREAM_TYPE_TAG);
    sqstd_addfunctions(v, stream_methods, false);
    // The shortcuts attach to natives found by name in the class, so this has to follow
    // sqstd_addfunctions.
    if (SQ_FAILED(sqstd_setdirect(v, "writen", stream_writen_direct)) ||
        SQ_FAILED(sqstd_setdirect(v, "len", stream_len_direct)))
        return SQ_ERROR;
    return SQ_OK;
}

} // namespace

SQRESULT sqstd_pushstreamclass(HSQUIRRELVM v)
{
    return sqstd_pushclass(v, "std_stream", create_stream_base);
}

// Leaves a new class derived from the stream base on the stack, with the caller's type tag and
// methods added to the inherited ones.
SQRESULT sqstd_newstreamclass(HSQUIRRELVM v, SQUserPointer typetag, const SQRegFunction *methods)
{
    if (SQ_FAILED(sqstd_pushstreamclass(v)))
        return SQ_ERROR;
    // SQTrue makes the class just pushed the base and takes it off the stack.
    if (SQ_FAILED(sq_newclass(v, SQTrue)))
        return SQ_ERROR;
    sq_settypetag(v, -1, typetag);
    sqstd_addfunctions(v, methods, false);
    return SQ_OK;
}
