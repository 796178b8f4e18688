// Standard library: the blob class (a growable byte buffer with a stream position) and byte-order helpers.
#include "sqstdblob.h"
#include "sqstdreg.h"
#include "sqstdstream.h"
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The vector's size is the blob's length, and pos_ stays within 0..Len(): Seek refuses to leave
// that range and Resize pulls the position back when it cuts the data. A pointer from Data() is
// borrowed and goes stale once a write or resize reallocates the vector.
class Blob final : public SQStream {
public:
    // Some capacity from the start so that Data() of an empty blob is still a valid pointer.
    explicit Blob(SQInteger size) : data_((size_t)size, 0) { data_.reserve(1); }
    void SetLen(SQInteger size) { data_.resize((size_t)size, 0); }
    SQInteger Read(void *buffer, SQInteger size) override
    {
        // Cut to what is left: with 10 bytes and the position at 8, a read of 5 returns 2. A
        // negative size or a position at the end gives 0.
        SQInteger n = size < Len() - pos_ ? size : Len() - pos_;
        if (n <= 0)
            return 0;
        memcpy(buffer, data_.data() + pos_, (size_t)n);
        pos_ += n;
        return n;
    }
    SQInteger Write(const void *buffer, SQInteger size) override
    {
        if (size <= 0)
            return 0;
        // Writes overwrite first and grow only by what does not fit: 5 bytes at position 8 of a
        // 10-byte blob make it 13 long. As pos_ is never past the end, no gap can appear.
        if (pos_ + size > Len())
            data_.resize((size_t)(pos_ + size));
        memcpy(data_.data() + pos_, buffer, (size_t)size);
        pos_ += size;
        return size;
    }
    bool Flush() override { return true; }
    SQInteger Tell() override { return pos_; }
    SQInteger Len() override { return (SQInteger)data_.size(); }
    bool Seek(SQInteger offset, SQStreamOrigin origin) override
    {
        // SQ_SEEK_END counts from the length, so offset -4 in a 10-byte blob goes to 6. Going
        // exactly to the length is allowed; that is where appending starts.
        SQInteger base = origin == SQ_SEEK_BEGIN ? 0 : origin == SQ_SEEK_CUR ? pos_ : Len();
        SQInteger to = base + offset;
        if (to < 0 || to > Len())
            return false;
        pos_ = to;
        return true;
    }
    bool IsValid() override { return true; }
    bool EOS() override { return pos_ >= Len(); }

    // Resizing sets the room for the bytes; the length only ever shrinks with it (writes grow it).
    void Resize(SQInteger size)
    {
        if (size < Len())
            data_.resize((size_t)size);
        // Only capacity changes here: a 10-byte blob resized to 4 and then to 100 still has length
        // 4. If this throws, size was above the capacity, so nothing was cut before and the blob
        // is unchanged.
        data_.reserve((size_t)size);
        if (pos_ > size)
            pos_ = size;
    }
    unsigned char *Data() { return data_.data(); }
    void CopyFrom(const Blob &other) { data_ = other.data_; }

private:
    std::vector<unsigned char> data_;
    SQInteger pos_ = 0;
};

// Null covers both a value that is not a blob and an instance with no Blob attached, so callers
// needing to tell them apart use SELF_BLOB instead.
Blob *self_blob(HSQUIRRELVM v, SQInteger idx = 1)
{
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &up, (SQUserPointer)(uintptr_t)SQSTD_BLOB_TYPE_TAG)))
        return nullptr;
    return static_cast<Blob *>(up);
}

// `this` must be a blob ("invalid type tag" for any other value) that is set up.
#define SELF_BLOB(v, b)                                                                            \
    SQUserPointer b##up = nullptr;                                                                 \
    if (SQ_FAILED(sq_getinstanceup(v, 1, &b##up, (SQUserPointer)(uintptr_t)SQSTD_BLOB_TYPE_TAG))) \
        return sq_throwerror(v, "invalid type tag");                                               \
    Blob *b = static_cast<Blob *>(b##up);                                                          \
    if (!b)                                                                                        \
        return sq_throwerror(v, "the blob is invalid");

// Release hook of the instance, which owns its Blob from the moment the hook is set.
SQInteger blob_release(SQUserPointer p, SQInteger)
{
    delete static_cast<Blob *>(p);
    return 1;
}

// More than any machine gives one allocation: such a size is refused before the allocator is asked.
const SQInteger kMaxBlobSize = (SQInteger)1 << 40;

// Slot 1 holds the new instance, still without a Blob. The size is optional: blob() makes an empty
// one, blob(16) one of 16 zero bytes.
SQInteger blob_constructor(HSQUIRRELVM v)
{
    SQInteger size = 0;
    if (sq_gettop(v) == 2) // with more arguments the size is not read
        sqstd_tointeger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "cannot create blob with negative size");
    if (size > kMaxBlobSize)
        return sq_throwerror(v, "out of memory");
    Blob *b = new (std::nothrow) Blob(0);
    if (!b)
        return sq_throwerror(v, "out of memory");
    // The vector reports lack of memory by throwing. That becomes a script error here, after
    // freeing the object, which no instance owns yet.
    try {
        b->SetLen(size);
    } catch (const std::bad_alloc &) {
        delete b;
        return sq_throwerror(v, "out of memory");
    }
    // Until this succeeds the Blob belongs to this function, hence the delete. The release hook is
    // set only afterwards, when the instance has taken it over.
    if (SQ_FAILED(sq_setinstanceup(v, 1, b))) {
        delete b;
        return sq_throwerror(v, "cannot create blob");
    }
    sq_setreleasehook(v, 1, blob_release);
    sq_chargework(v, size);
    return 0;
}

SQInteger blob_resize(HSQUIRRELVM v)
{
    SELF_BLOB(v, b);
    SQInteger size = 0;
    sqstd_tointeger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "negative size");
    if (size > kMaxBlobSize)
        return sq_throwerror(v, "out of memory");
    try {
        // The stream position moves only if it lay beyond the new size.
        b->Resize(size);
    } catch (const std::bad_alloc &) {
        return sq_throwerror(v, "out of memory");
    }
    sq_chargework(v, size);
    return 0;
}

// Reverses the byte order of every `width`-byte unit of the blob; a trailing partial unit stays.
void swap_units(unsigned char *p, SQInteger len, int width)
{
    // The test is on the whole unit: with 7 bytes and width 4, bytes 0 to 3 are reversed and 4 to
    // 6 stay.
    for (SQInteger i = 0; i + width <= len; i += width)
        for (int a = 0, z = width - 1; a < z; a++, z--) {
            unsigned char t = p[i + a];
            p[i + a] = p[i + z];
            p[i + z] = t;
        }
}

// Works on the whole blob from its first byte; the stream position is neither used nor moved.
SQInteger blob_swap2(HSQUIRRELVM v)
{
    SELF_BLOB(v, b);
    swap_units(b->Data(), b->Len(), 2);
    sq_chargework(v, b->Len());
    return 0;
}

SQInteger blob_swap4(HSQUIRRELVM v)
{
    SELF_BLOB(v, b);
    swap_units(b->Data(), b->Len(), 4);
    sq_chargework(v, b->Len());
    return 0;
}

// b[i] and b[i] = x where they succeed, as the engine's frameless shortcut and as the natives' own work:
// a byte read or stored at an index inside the blob (a float index or value cut to an integer).
Blob *direct_blob(const HSQOBJECT &self)
{
    return static_cast<Blob *>(sqstd_instanceup(self, (SQUserPointer)(uintptr_t)SQSTD_BLOB_TYPE_TAG));
}

// Same conversion as sqstd_tointeger, but on an object already in hand. A refused type leaves i as
// it was.
bool direct_number(const HSQOBJECT &o, SQInteger &i)
{
    if (o._type == OT_INTEGER)
        i = o._unVal.nInteger;
    else if (o._type == OT_FLOAT)
        i = (SQInteger)o._unVal.fFloat;
    else
        return false;
    return true;
}

// Returns false instead of raising an error, so blob_get can find the reason itself. The index is
// cut before the range test, so -0.5 becomes 0 and reads the first byte.
bool blob_get_direct(const HSQOBJECT *args, SQInteger, HSQOBJECT *ret)
{
    Blob *b = direct_blob(args[0]);
    SQInteger i = 0;
    if (!b || !direct_number(args[1], i) || i < 0 || i >= b->Len())
        return false;
    ret->_type = OT_INTEGER;
    // The bytes are unsigned, so the result is 0 to 255.
    ret->_unVal.nInteger = b->Data()[i];
    return true;
}

// All checks come before the store, so a false return leaves the blob unchanged.
bool blob_set_direct(const HSQOBJECT *args, SQInteger, HSQOBJECT *ret)
{
    Blob *b = direct_blob(args[0]);
    SQInteger i = 0, val = 0;
    if (!b || !direct_number(args[1], i) || !direct_number(args[2], val) || i < 0 || i >= b->Len())
        return false;
    // Only the low 8 bits are kept: 300 stores 44 and -1 stores 255. The result of the assignment
    // is still the value as given, 300 or -1.
    b->Data()[i] = (unsigned char)val;
    *ret = args[2];
    return true;
}

// The natives run the shortcut; where it fails they name the reason, in the order the reference checks
// them: this, the value, the index.
SQInteger blob_get(HSQUIRRELVM v)
{
    if (sqstd_rundirect(v, blob_get_direct))
        return 1;
    SELF_BLOB(v, b);
    // The parameter check admits only a number as index, so with 'this' known to be a blob the
    // range is the one cause left.
    return sq_throwerror(v, "index out of range");
}

SQInteger blob_set(HSQUIRRELVM v)
{
    if (sqstd_rundirect(v, blob_set_direct))
        return 1;
    SELF_BLOB(v, b);
    // Read only to choose the message; nothing is stored on this path.
    SQInteger val = 0;
    if (!sqstd_tointeger(v, 3, &val))
        return sq_throwerror(v, "integer expected");
    return sq_throwerror(v, "index out of range");
}

// Iteration step: takes the previous index and returns the next, or null to stop. For 3 bytes,
// null, 0, 1, 2 give 0, 1, 2, null. Anything but an integer starts from 0.
SQInteger blob_nexti(HSQUIRRELVM v)
{
    SELF_BLOB(v, b);
    SQInteger next = 0;
    if (sq_gettype(v, 2) == OT_INTEGER) {
        sqstd_tointeger(v, 2, &next);
        next++;
    }
    if (next < b->Len())
        sq_pushinteger(v, next);
    else
        sq_pushnull(v);
    return 1;
}

SQInteger blob_typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "blob", -1);
    return 1;
}

// The clone gets its own copy of the bytes.
SQInteger blob_cloned(HSQUIRRELVM v)
{
    // In _cloned slot 1 is the new instance and slot 2 the original.
    Blob *orig = self_blob(v, 2);
    if (!orig)
        return sq_throwerror(v, "the blob is invalid");
    Blob *copy = new (std::nothrow) Blob(0);
    if (!copy)
        return sq_throwerror(v, "out of memory");
    // Copies the bytes but not the stream position, so the clone starts at 0.
    copy->CopyFrom(*orig);
    if (SQ_FAILED(sq_setinstanceup(v, 1, copy))) {
        delete copy;
        return sq_throwerror(v, "cannot clone blob");
    }
    sq_setreleasehook(v, 1, blob_release);
    return 0;
}

// Counts include 'this'; a negative one is a minimum, which makes the constructor's size optional.
// In the masks x is an instance, n an integer or float and a dot any type. The natives rely on
// these checks when they ignore the result of a number conversion.
const SQRegFunction blob_methods[] = {
    {"constructor", blob_constructor, -1, "xn"},
    {"resize", blob_resize, 2, "xn"},
    {"swap2", blob_swap2, 1, "x"},
    {"swap4", blob_swap4, 1, "x"},
    {"_set", blob_set, 3, "xnn"},
    {"_get", blob_get, 2, "xn"},
    {"_typeof", blob_typeof, 1, "x"},
    {"_nexti", blob_nexti, 2, "x."},
    {"_cloned", blob_cloned, 2, "xx"},
    {nullptr, nullptr, 0, nullptr}};

SQRESULT create_blob_class(HSQUIRRELVM v)
{
    if (SQ_FAILED(sqstd_newstreamclass(v, (SQUserPointer)(uintptr_t)SQSTD_BLOB_TYPE_TAG, blob_methods)))
        return SQ_ERROR;
    const struct {
        const SQChar *name;
        SQDIRECTFUNCTION fn;
    } directs[] = {{"_get", blob_get_direct}, {"_set", blob_set_direct}};
    // The names must match entries of blob_methods, which the class already has at this point.
    for (const auto &d : directs)
        if (SQ_FAILED(sqstd_setdirect(v, d.name, d.fn)))
            return SQ_ERROR;
    return SQ_OK;
}

// Reinterprets the bits instead of converting the value: castf2i(1.0) is 1065353216, or
// 0x3F800000. The result is signed, so negative floats give negative integers.
SQInteger castf2i(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sqstd_tofloat(v, 2, &f);
    int32_t i;
    // SQFloat may be wider than 32 bits; narrowing first makes the copy cover a whole float.
    float ff = f;
    memcpy(&i, &ff, sizeof i);
    sq_pushinteger(v, i);
    return 1;
}

// The inverse of castf2i, using only the low 32 bits: 1065353216 gives 1.0.
SQInteger casti2f(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sqstd_tointeger(v, 2, &i);
    int32_t i32 = (int32_t)i;
    float f;
    memcpy(&f, &i32, sizeof f);
    sq_pushfloat(v, f);
    return 1;
}

SQInteger swap2(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sqstd_tointeger(v, 2, &i);
    // The high byte moves down and the sign-extended low half moves up: swap2(0x8000) is -8388480.
    int32_t s = (int16_t)i;
    // The result is not cut to 16 bits: 0x1234 gives 0x123412, with the swapped pair 0x3412 in the
    // low half. Shifting left as unsigned keeps the shift well defined for negative s.
    sq_pushinteger(v, (int32_t)((uint32_t)((s >> 8) & 0xFF) | ((uint32_t)s << 8)));
    return 1;
}

SQInteger swap4(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sqstd_tointeger(v, 2, &i);
    unsigned char b[4];
    uint32_t u = (uint32_t)i;
    memcpy(b, &u, 4);
    swap_units(b, 4, 4);
    memcpy(&u, b, 4);
    // Widened from unsigned, so the result is not negative where SQInteger has 64 bits:
    // swap4(0x80) is 2147483648.
    sq_pushinteger(v, (SQInteger)u);
    return 1;
}

// Swaps the four bytes of the single-precision form, even where SQFloat is wider.
SQInteger swapfloat(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sqstd_tofloat(v, 2, &f);
    float ff = f;
    unsigned char b[4];
    memcpy(b, &ff, 4);
    swap_units(b, 4, 4);
    memcpy(&ff, b, 4);
    sq_pushfloat(v, ff);
    return 1;
}

const SQRegFunction blob_globals[] = {
    {"castf2i", castf2i, 2, ".n"},
    {"casti2f", casti2f, 2, ".n"},
    {"swap2", swap2, 2, ".n"},
    {"swap4", swap4, 2, ".n"},
    {"swapfloat", swapfloat, 2, ".n"},
    {nullptr, nullptr, 0, nullptr}};

} // namespace

// The registry key makes every caller share one class, created on first use.
SQRESULT sqstd_pushblobclass(HSQUIRRELVM v)
{
    return sqstd_pushclass(v, "std_blob", create_blob_class);
}

// Leaves the new blob on the stack and returns its bytes. The pointer is good only while the
// instance lives and its buffer is not reallocated. Null means failure even for size 0, because an
// empty blob still has some capacity.
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size)
{
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sqstd_pushblobclass(v)))
        return nullptr;
    // Calling the class makes an instance: the root table goes in as 'this' and the size as the
    // one argument, hence 2 parameters.
    sq_pushroottable(v);
    sq_pushinteger(v, size);
    if (SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse))) {
        sq_settop(v, top);
        return nullptr;
    }
    // sq_call leaves the class below its result; removing it leaves just the blob.
    sq_remove(v, -2);
    Blob *b = self_blob(v, -1);
    if (!b) {
        sq_settop(v, top);
        return nullptr;
    }
    return b->Data();
}

SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer *ptr)
{
    Blob *b = self_blob(v, idx);
    if (!b)
        return sq_throwerror(v, "not a blob");
    *ptr = b->Data();
    return SQ_OK;
}

SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx)
{
    Blob *b = self_blob(v, idx);
    // -1 marks a value that is not a blob, since 0 is a valid length.
    return b ? b->Len() : -1;
}

// Expects the table that receives the library on top of the stack.
SQRESULT sqstd_register_bloblib(HSQUIRRELVM v)
{
    sqstd_addfunctions(v, blob_globals, false);
    sq_pushstring(v, "stream", -1);
    if (SQ_FAILED(sqstd_pushstreamclass(v))) {
        // Drops the name pushed for the slot, so a failure leaves the caller's table on top.
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "blob", -1);
    if (SQ_FAILED(sqstd_pushblobclass(v))) {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    sq_newslot(v, -3, SQFalse);
    return SQ_OK;
}
