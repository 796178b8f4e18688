// Engine objects: the reference-counted value handle and every heap object kind.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "squirrel.h"
#include "sqpool.h"
#include "sqstdreg.h"

struct SQSharedState;
struct SQObjectPtr;

struct SQCollectable;

// The cycle collector's walk over the references a container holds: marking what it reaches, or counting
// the references among the objects left unmarked. One concrete visitor, inlined into every container's walk.
struct SQGCVisitor {
    unsigned epoch = 0;                // the mark of this collection
    bool counting = false;             // count references to unmarked objects instead of marking them
    size_t marked = 0;                 // objects marked so far
    std::vector<SQCollectable *> work; // marked, their references not walked yet
    inline void visit(const SQObject &o);
    void drain();
};

struct SQRefCounted {
    SQUnsignedInteger refs = 0;
    SQWeakRef *weakref = nullptr;
    virtual ~SQRefCounted();
    // Called when the last reference goes away.
    virtual void destroy() { delete this; }
};

// Objects that may hold references to other objects; linked into the shared state's list so the
// cycle collector can find them.
struct SQCollectable : SQRefCounted {
    SQSharedState *ss;
    // The previous object of the shared state's list, its lowest bit the collector's mark: the epoch (0 or
    // 1) of the last collection that reached the object. Marks need no clearing: the next collection
    // flips the epoch, and every object left is unmarked again.
    uintptr_t gcprevmark = 0;
    SQCollectable *gcnext = nullptr;
    SQCollectable *gcprev() const { return reinterpret_cast<SQCollectable *>(gcprevmark & ~uintptr_t(1)); }
    void setgcprev(SQCollectable *p) { gcprevmark = reinterpret_cast<uintptr_t>(p) | (gcprevmark & 1); }
    bool gcmarked(unsigned epoch) const { return (gcprevmark & 1) == epoch; }
    void setgcmark(unsigned epoch) { gcprevmark = (gcprevmark & ~uintptr_t(1)) | epoch; }
    inline explicit SQCollectable(SQSharedState *s); // in sqstate.h, with the list it joins
    ~SQCollectable() override;
    virtual void gcvisit(SQGCVisitor &v) = 0;
    // Drops every held reference; used on garbage cycles before they are freed.
    virtual void gcclear() = 0;
    virtual SQObjectType objtype() const = 0;
};

// The value types whose objects are SQCollectable.
constexpr SQUnsignedInteger kCollectableTypes = _RT_TABLE | _RT_ARRAY | _RT_USERDATA | _RT_CLOSURE |
                                                _RT_NATIVECLOSURE | _RT_GENERATOR | _RT_CLASS | _RT_INSTANCE |
                                                _RT_OUTER | _RT_THREAD;
// While the collector runs, the upper half of a candidate's reference count holds how many references other
// candidates hold on it (outside a collection it is zero). A count never comes near 2^31, as each reference
// takes 16 bytes.
constexpr unsigned kGCShift = 32;
constexpr SQUnsignedInteger kGCOne = SQUnsignedInteger(1) << kGCShift, kGCLow = kGCOne - 1;
// References from outside the candidates (stack, API handles, C++ locals), once theirs are counted.
inline SQInteger sq_gcexternal(const SQRefCounted *c) {
    return (SQInteger)(c->refs & kGCLow) - (SQInteger)(c->refs >> kGCShift);
}

inline void SQGCVisitor::visit(const SQObject &o) {
    if (!(o._type & kCollectableTypes)) return;
    SQCollectable *c = static_cast<SQCollectable *>(o._unVal.pRefCounted);
    if (c->gcmarked(epoch)) return;
    if (counting) {
        c->refs += kGCOne;
        return;
    }
    c->setgcmark(epoch);
    marked++;
    work.push_back(c);
}

// Reference counting runs on every value move: always inline, even inside the interpreter's big loop.
#define SQ_HOT inline __attribute__((always_inline))

SQ_HOT void sq_objaddref(const SQObject &o) {
    if (ISREFCOUNTED(o._type)) ++o._unVal.pRefCounted->refs;
}
void sq_objdestroy(SQRefCounted *r);
SQ_HOT void sq_objrelease(const SQObject &o) {
    if (ISREFCOUNTED(o._type) && --o._unVal.pRefCounted->refs == 0) sq_objdestroy(o._unVal.pRefCounted);
}

struct SQObjectPtr : SQObject {
    static SQ_HOT SQObject copyof(const SQObject &o) {
        SQObject c;
        c._type = o._type;
        c._unVal = o._unVal;
        return c;
    }
    SQObjectPtr() { _type = OT_NULL; _unVal.raw = 0; }
    // Copies go field by field, as they are written: a 16-byte copy of a value just stored as its two
    // fields would wait for both stores to reach the cache (no store forwarding), stalling every hand-over.
    SQObjectPtr(const SQObjectPtr &o) : SQObject(copyof(o)) { sq_objaddref(*this); }
    SQObjectPtr(SQObjectPtr &&o) noexcept : SQObject(copyof(o)) { o._type = OT_NULL; o._unVal.raw = 0; }
    SQObjectPtr(const SQObject &o) : SQObject(copyof(o)) { sq_objaddref(*this); }
    SQObjectPtr(SQInteger i) { _type = OT_INTEGER; _unVal.nInteger = i; }
    SQObjectPtr(int i) { _type = OT_INTEGER; _unVal.nInteger = i; }
    SQObjectPtr(SQFloat f) { _type = OT_FLOAT; _unVal.raw = 0; _unVal.fFloat = f; }
    template <class T> SQObjectPtr(SQObjectType t, T *p) {
        _type = t;
        _unVal.raw = 0;
        _unVal.pRefCounted = (SQRefCounted *)p;
        sq_objaddref(*this);
    }
    SQObjectPtr(SQString *p);
    SQObjectPtr(SQTable *p);
    SQObjectPtr(SQArray *p);
    SQObjectPtr(SQClosure *p);
    SQObjectPtr(SQNativeClosure *p);
    SQObjectPtr(SQGenerator *p);
    SQObjectPtr(SQUserData *p);
    SQObjectPtr(SQFunctionProto *p);
    SQObjectPtr(SQClass *p);
    SQObjectPtr(SQInstance *p);
    SQObjectPtr(SQWeakRef *p);
    SQObjectPtr(SQOuter *p);
    SQObjectPtr(SQVM *p);
    ~SQObjectPtr() { sq_objrelease(*this); }
    SQ_HOT SQObjectPtr &operator=(const SQObjectPtr &o) { return assign(o); }
    SQ_HOT SQObjectPtr &operator=(const SQObject &o) { return assign(o); }
    SQ_HOT SQObjectPtr &operator=(SQObjectPtr &&o) noexcept {
        if (this != &o) {
            SQObject old = copyof(*this);
            _type = o._type;
            _unVal = o._unVal;
            o._type = OT_NULL;
            o._unVal.raw = 0;
            sq_objrelease(old);
        }
        return *this;
    }
    SQ_HOT SQObjectPtr &assign(const SQObject &o) {
        SQObject old = copyof(*this);
        _type = o._type;
        _unVal = o._unVal;
        sq_objaddref(*this);
        sq_objrelease(old);
        return *this;
    }
    // Copies o into a handle that holds nothing (a free stack slot, a free node): no old value to release.
    SQ_HOT void fill(const SQObject &o) {
        assert(_type == OT_NULL);
        _type = o._type;
        _unVal = o._unVal;
        sq_objaddref(*this);
    }
    SQ_HOT void null() {
        SQObject old = copyof(*this);
        _type = OT_NULL;
        _unVal.raw = 0;
        sq_objrelease(old);
    }
};

inline SQObjectPtr sq_bool(bool b) {
    SQObjectPtr o;
    o._type = OT_BOOL;
    o._unVal.nInteger = b ? 1 : 0;
    return o;
}
inline SQObjectPtr sq_userpointer(SQUserPointer p) {
    SQObjectPtr o;
    o._type = OT_USERPOINTER;
    o._unVal.pUserPointer = p;
    return o;
}

inline bool sq_isfalse(const SQObject &o) {
    switch (o._type) {
    case OT_NULL: return true;
    case OT_INTEGER:
    case OT_BOOL: return o._unVal.nInteger == 0;
    case OT_FLOAT: return o._unVal.fFloat == 0.0f;
    default: return false;
    }
}
inline bool sq_rawequal(const SQObject &a, const SQObject &b) {
    return a._type == b._type && a._unVal.raw == b._unVal.raw;
}

struct SQString : SQRefCounted {
    SQSharedState *ss;
    SQString *next; // bucket chain in the shared string table
    SQInteger len;
    SQHash hash;       // for the string table
    SQHash keyhash;    // for tables: Squirrel 3.1's string hash, so tables iterate in its order
    bool haskeyhash = false; // keyhash is worked out the first time the string is a key
    uint64_t wordhash; // hash state after the whole 8-byte words of val, where appending resumes
    // Where this string last was a table key: its node's position in that table. A lookup that finds
    // the string there skips walking the chain (keys are unique, so that node is the key's node).
    uint32_t nodehint = 0;
    char val[1];
    void destroy() override;
};

// A growable array of elements whose bytes may move to another address (value handles point nowhere
// into themselves). It grows with realloc, so the C library can remap a large array instead of copying
// it into freshly faulted pages; given a pool, its small storage comes from there.
template <class T> class SQRelocArray {
  public:
    SQRelocArray() = default;
    explicit SQRelocArray(SQPool *pool) : pool_(pool) {}
    SQRelocArray(const SQRelocArray &) = delete;
    SQRelocArray &operator=(const SQRelocArray &) = delete;
    ~SQRelocArray() {
        truncate(0);
        release(data_, cap_);
    }
    SQPool *pool() const { return pool_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }
    T *data() { return data_; }
    T *begin() { return data_; }
    T *end() { return data_ + size_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }
    T &back() { return data_[size_ - 1]; }
    void reserve(size_t cap) {
        if (cap <= cap_) return;
        if (cap > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        if (frompool(cap_) || frompool(cap)) {
            // a pool block is never handed to realloc: move the elements over
            T *p = static_cast<T *>(frompool(cap) ? pool_->alloc(cap * sizeof(T)) : malloc(cap * sizeof(T)));
            if (!p) throw std::bad_alloc();
            if (size_) memcpy(static_cast<void *>(p), static_cast<const void *>(data_), size_ * sizeof(T));
            release(data_, cap_);
            data_ = p;
        } else {
            void *p = realloc(static_cast<void *>(data_), cap * sizeof(T));
            if (!p) throw std::bad_alloc();
            data_ = static_cast<T *>(p);
        }
        cap_ = cap;
    }
    // Grows to n elements, the new ones default (or copies of fill), or drops those from n on.
    void resize(size_t n) {
        truncate(n);
        reserve(n);
        for (; size_ < n; size_++) new (data_ + size_) T();
    }
    void resize(size_t n, const T &fill) {
        T f(fill); // it may be an element of this array, which growing moves
        truncate(n);
        reserve(n);
        for (; size_ < n; size_++) new (data_ + size_) T(f);
    }
    template <class... A> void emplace_back(A &&...a) {
        if (size_ == cap_) reserve(cap_ ? cap_ * 2 : 4);
        new (data_ + size_) T{std::forward<A>(a)...};
        size_++;
    }
    // v by value: it may be an element of this array, which growing moves
    void push_back(T v) { emplace_back(std::move(v)); }
    void pop_back() { data_[--size_].~T(); }
    void insert(T *pos, T v) {
        size_t i = (size_t)(pos - data_);
        if (size_ == cap_) reserve(cap_ ? cap_ * 2 : 4);
        memmove(static_cast<void *>(data_ + i + 1), static_cast<const void *>(data_ + i), (size_ - i) * sizeof(T));
        new (data_ + i) T(std::move(v));
        size_++;
    }
    void erase(T *pos) {
        size_t i = (size_t)(pos - data_);
        T gone(std::move(data_[i])); // released once the array is whole again
        data_[i].~T();
        memmove(static_cast<void *>(data_ + i), static_cast<const void *>(data_ + i + 1), (size_ - i - 1) * sizeof(T));
        size_--;
    }
    void truncate(size_t n) {
        while (size_ > n) data_[--size_].~T();
    }
    void clear() { truncate(0); }
    // copies of [first, last) in place of the contents
    template <class It> void assign(It first, It last) {
        SQRelocArray tmp(pool_); // the range may be this array's own
        tmp.reserve((size_t)(last - first));
        for (; first != last; ++first) tmp.emplace_back(*first);
        swap(tmp);
    }
    // n copies of v in place of the contents; only for plain data.
    void assign(size_t n, const T &v) {
        static_assert(std::is_trivially_copyable<T>::value, "assign overwrites without destroying");
        size_ = 0;
        reserve(n);
        std::fill(data_, data_ + n, v);
        size_ = n;
    }
    void swap(SQRelocArray &o) {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(cap_, o.cap_);
        std::swap(pool_, o.pool_); // each storage goes with where it came from
    }

  private:
    bool frompool(size_t cap) const { return pool_ && cap && SQPool::pooled(cap * sizeof(T)); }
    void release(T *p, size_t cap) {
        if (frompool(cap)) pool_->release(p, cap * sizeof(T));
        else free(p);
    }
    T *data_ = nullptr;
    size_t size_ = 0, cap_ = 0;
    SQPool *pool_ = nullptr;
};

// Where a key goes in a table.
SQHash sq_hashobj(const SQObject &o);

// sq_hashobj with the common keys inline
inline SQHash sq_keypos(const SQObject &key) {
    if (key._type == OT_INTEGER) return (SQHash)key._unVal.nInteger;
    if (key._type == OT_STRING && key._unVal.pString->haskeyhash) return key._unVal.pString->keyhash;
    return sq_hashobj(key);
}

// Objects of T live in their state's pool: made with new (ss) T(ss, ...), and T's destroy is dispose(this).
template <class T> struct SQPooled {
    static void *operator new(size_t n, SQSharedState *s);
    static void operator delete(void *p, SQSharedState *s); // the constructor threw
    static void operator delete(void *p) { ::operator delete(p); }
    static void dispose(T *o);
};

// Objects with a delegate table (tables themselves; userdata).
// A table is a scatter table laid out as Squirrel 3.1 lays out its tables, because iteration runs over the
// node positions and scripts see that order: a key lives at its main position (its key hash masked by the
// size) or on the chain of nodes starting there; a new key that collides takes the highest free node,
// and when none is left the table is rebuilt, re-placing the keys in position order.
struct SQTable final : SQCollectable, SQPooled<SQTable> {
    SQObjectType objtype() const override { return OT_TABLE; }
    void destroy() override { dispose(this); }
    struct Node {
        SQObjectPtr key, val;
        int32_t next = -1; // the next node of the chain through this one, or -1
        uint32_t hash = 0; // the key's hash (enough of it for any mask), so moving keys needs no key
    };
    SQRelocArray<Node> nodes; // a power of two of them; a free node has a null key
    size_t firstfree = 0;     // no node above this one is free to take
    SQInteger count = 0;
    SQObjectPtr delegate;
    explicit SQTable(SQSharedState *s, SQInteger cap = 0);
    Node *find(const SQObject &key) {
        if (key._type == OT_STRING) {
            SQString *s = key._unVal.pString;
            if (s->nodehint < nodes.size() && sq_rawequal(nodes[s->nodehint].key, key)) return &nodes[s->nodehint];
        } else if (key._type == OT_NULL) { // a free node's key is null: it holds no entry
            return nullptr;
        }
        return findat(key, sq_keypos(key) & (nodes.size() - 1));
    }
    bool get(const SQObject &key, SQObjectPtr &out) {
        Node *n = find(key);
        if (!n) return false;
        out = n->val;
        return true;
    }
    bool set(const SQObject &key, const SQObject &val) {
        Node *n = find(key);
        if (!n) return false;
        n->val = val;
        return true;
    }
    void newslot(const SQObject &key, const SQObject &val);
    bool remove(const SQObject &key);
    // Iterates from position pos; returns the next position or -1 at the end.
    SQInteger next(SQInteger pos, SQObjectPtr &key, SQObjectPtr &val);
    void clear();
    SQObjectPtr clone();
    void gcvisit(SQGCVisitor &v) override;
    void gcclear() override;

  private:
    void allocnodes(size_t size);
    // The node of key on the chain from main position mp, or null.
    Node *findat(const SQObject &key, size_t mp) {
        for (int32_t i = (int32_t)mp; i >= 0; i = nodes[(size_t)i].next)
            if (sq_rawequal(nodes[(size_t)i].key, key)) {
                if (key._type == OT_STRING) key._unVal.pString->nodehint = (uint32_t)i;
                return &nodes[(size_t)i];
            }
        return nullptr;
    }
    // Places a key the table does not hold, with hash h, taking over a reference counted for it; returns
    // its node, whose value is null. When that fills the last free node, null: the key is placed, its
    // value must wait for the rebuild.
    inline Node *insert(const SQObject &key, uint32_t h); // only in sqobject.cpp
    Node *rebuildfor(const SQObject &key);
    // Rebuilds the nodes at twice the size when three quarters are used, at half when a quarter or less
    // is (and more than 4), else at the same size if forced.
    void rehash(bool force);
};

// An array's elements: grown with realloc, as Squirrel 3.1 grows them (a large array is remapped, not
// copied, and its peak memory stays near its size).
using SQValueArray = SQRelocArray<SQObjectPtr>;

struct SQArray final : SQCollectable, SQPooled<SQArray> {
    SQObjectType objtype() const override { return OT_ARRAY; }
    void destroy() override { dispose(this); }
    SQValueArray values;
    SQArray(SQSharedState *s, SQInteger n);
    void gcvisit(SQGCVisitor &v) override;
    void gcclear() override { values.clear(); }
};

struct SQUserData : SQCollectable {
    SQObjectType objtype() const override { return OT_USERDATA; }
    SQObjectPtr delegate;
    SQUserPointer typetag = nullptr;
    SQRELEASEHOOK hook = nullptr;
    SQInteger size;
    std::vector<char> data;
    SQUserData(SQSharedState *s, SQInteger n) : SQCollectable(s), size(n), data((size_t)n) {}
    ~SQUserData() override;
    void gcvisit(SQGCVisitor &v) override { v.visit(delegate); }
    void gcclear() override { delegate.null(); }
};

// The one weak reference of a counted object; any other value is returned as it is.
SQObjectPtr sq_weakto(const SQObject &o);

struct SQWeakRef : SQRefCounted {
    SQObject obj; // not owned: cleared when the object dies
    ~SQWeakRef() override {
        if (ISREFCOUNTED(obj._type)) obj._unVal.pRefCounted->weakref = nullptr;
    }
};

// What a value stored in a container reads as: a weak reference as its target.
inline const SQObject &sq_stored(const SQObject &o) { return o._type == OT_WEAKREF ? o._unVal.pWeakRef->obj : o; }

struct SQInstruction {
    uint8_t op;
    uint8_t a;
    uint16_t b;
    int32_t arg;
};

struct SQOuterVarInfo {
    bool fromlocal; // captured from the enclosing function's local slot, else from its outer list
    SQInteger index;
    SQObjectPtr name;
};

struct SQLocalVarInfo {
    SQObjectPtr name;
    SQInteger slot;
    SQInteger startpc, endpc;
};

struct SQLineInfo {
    SQInteger pc, line;
};

// What a member-access instruction last found: the class (by serial) and the member's handle.
struct SQMemberCache {
    uint64_t serial = 0;
    SQInteger handle = 0;
};

struct SQFunctionProto : SQRefCounted {
    SQObjectPtr name, source;
    std::vector<SQInstruction> code;
    std::vector<SQObjectPtr> literals;
    std::vector<SQObjectPtr> functions; // nested prototypes
    std::vector<SQOuterVarInfo> outers;
    std::vector<SQLocalVarInfo> locals;
    std::vector<SQLineInfo> lines;
    std::vector<SQObjectPtr> paramnames;
    std::vector<SQMemberCache> membercache; // per instruction, made on first use
    SQInteger nparams = 1;   // including 'this'
    SQInteger ndefaults = 0; // trailing parameters with default values
    SQInteger stacksize = 0;
    bool varargs = false;
    bool generator = false;
    bool lineevents = true; // compiled with debug info on: the debug hook hears its lines
    SQInteger firstline = 0;
    SQInteger lineof(SQInteger pc) const;
};

// A captured local: open while the local lives on its thread's stack, closed (holding the
// value) once the scope ends.
struct SQOuter : SQCollectable {
    SQObjectType objtype() const override { return OT_OUTER; }
    SQVM *owner = nullptr; // open: stack of this thread
    SQInteger slot = 0;
    SQObjectPtr value; // closed value
    SQOuter *nextopen = nullptr;
    explicit SQOuter(SQSharedState *s) : SQCollectable(s) {}
    ~SQOuter() override; // leaves its thread's list of open outers
    SQObjectPtr &ref();
    void gcvisit(SQGCVisitor &v) override { v.visit(value); }
    void gcclear() override { value.null(); }
};

// A counted reference to an object of one known kind, or none: half the size of a value handle.
template <class T> class SQRef {
  public:
    SQRef() = default;
    SQRef(const SQRef &) = delete;
    SQRef &operator=(const SQRef &) = delete;
    ~SQRef() { reset(nullptr); }
    T *get() const { return p_; }
    void reset(T *p) {
        if (p) p->refs++;
        T *old = p_;
        p_ = p;
        if (old && --old->refs == 0) sq_objdestroy(old);
    }

  private:
    T *p_ = nullptr;
};

// A closure is one allocation: the object, then its free variables (SQOuter handles), then its default
// parameter values (as Squirrel 3.1 lays them out, so a closure costs no more memory than there).
struct SQClosure : SQCollectable {
    SQObjectType objtype() const override { return OT_CLOSURE; }
    SQObjectPtr env;     // weak reference to the bound environment, or null
    SQObjectPtr root;    // weak reference to the root table it was made under, for '::'
    SQRef<SQClass> base; // what 'base' is: the base class of the class that took it as a member
    uint32_t nouters = 0, ndefaults = 0; // as the prototype has them (none once the collector cleared it)
    // A closure of p with null free variables and defaults, for the caller to fill.
    static SQClosure *make(SQSharedState *s, SQFunctionProto *p, const SQObject &roottable);
    // A copy sharing the free variables' values, defaults and bindings.
    SQClosure *clone();
    ~SQClosure() override;
    SQFunctionProto *fp() const { return proto_; }
    SQObjectPtr *outers() { return reinterpret_cast<SQObjectPtr *>(this + 1); }
    SQObjectPtr *defaults() { return outers() + nouters; }
    void gcvisit(SQGCVisitor &v) override;
    void gcclear() override;
    static void operator delete(void *p) { ::operator delete(p); }

  private:
    struct Extra {
        size_t bytes;
    };
    SQFunctionProto *proto_; // counted
    SQClosure(SQSharedState *s, SQFunctionProto *p, const SQObject &roottable);
    static void *operator new(size_t size, Extra e) { return ::operator new(size + e.bytes); }
    static void operator delete(void *p, Extra) { ::operator delete(p); }
};
static_assert(sizeof(SQClosure) % alignof(SQObjectPtr) == 0, "free variables follow the object");

struct SQNativeClosure : SQCollectable {
    SQObjectType objtype() const override { return OT_NATIVECLOSURE; }
    SQFUNCTION fn;
    SQDIRECTFUNCTION direct = nullptr; // its frameless shortcut, if any (a bound copy has none); see sqstdreg.h
    std::vector<SQObjectPtr> outers; // free variables pushed after the arguments
    SQInteger nparamscheck = 0;
    std::vector<SQInteger> typecheck;
    SQObjectPtr name;
    SQObjectPtr env;
    SQNativeClosure(SQSharedState *s, SQFUNCTION f) : SQCollectable(s), fn(f) {}
    void gcvisit(SQGCVisitor &v) override;
    void gcclear() override;
};

enum SQGeneratorState { SQGEN_SUSPENDED, SQGEN_RUNNING, SQGEN_DEAD };

struct SQGenerator : SQCollectable {
    SQObjectType objtype() const override { return OT_GENERATOR; }
    SQObjectPtr closure;
    std::vector<SQObjectPtr> stack; // saved frame slots from 'this' upward
    SQInteger pc = 0;
    std::vector<SQInteger> traps; // saved try handlers: handler pc and stack depth pairs
    SQGeneratorState state = SQGEN_SUSPENDED;
    SQGenerator(SQSharedState *s, SQClosure *c) : SQCollectable(s), closure(c) {}
    void gcvisit(SQGCVisitor &v) override;
    void gcclear() override;
};

struct SQClassMember {
    SQObjectPtr val;
    SQObjectPtr attrs;
};

enum SQMetaMethod {
    MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_MODULO, MT_UNM, MT_TYPEOF, MT_CMP, MT_CALL, MT_CLONED,
    MT_NEWSLOT, MT_DELSLOT, MT_TOSTRING, MT_NEXTI, MT_GET, MT_SET, MT_INHERITED, MT_NEWMEMBER,
    MT_COUNT
};

struct SQClass : SQCollectable {
    SQObjectType objtype() const override { return OT_CLASS; }
    SQObjectPtr base;
    // name -> integer: (index << 1) | 1 for a per-instance field, index << 1 for a class value
    SQObjectPtr members; // SQTable
    std::vector<SQClassMember> fields;
    std::vector<SQClassMember> classvals;
    SQObjectPtr metamethods[MT_COUNT];
    SQObjectPtr attrs;
    SQObjectPtr constructor;
    SQUserPointer typetag = nullptr;
    SQRELEASEHOOK hook = nullptr;
    SQInteger udsize = 0;
    bool locked = false; // set by the first instance: from then on fields are neither added nor moved
    uint64_t serial;     // unique for the shared state's lifetime, unlike the address
    SQClass(SQSharedState *s, SQClass *b);
    SQTable *memtab() const { return members._unVal.pTable; }
    // Adds or replaces a member; functions and statics live in the class, other values per instance.
    void newmember(const SQObject &key, const SQObject &val, const SQObject &memberattrs, bool isstatic);
    // Whether newmember may take such a value now: an instantiated class only takes functions and statics.
    bool accepts(const SQObject &val, bool isstatic) const {
        return !locked || isstatic || val._type == OT_CLOSURE || val._type == OT_NATIVECLOSURE;
    }
    bool get(const SQObject &key, SQObjectPtr &out);
    void gcvisit(SQGCVisitor &v) override;
    void gcclear() override;
};

// An instance is one allocation: the object, then its fields, then the class's udsize bytes of user data
// (as Squirrel 3.1 lays them out, so an instance costs no more memory than there).
struct SQInstance : SQCollectable {
    SQObjectType objtype() const override { return OT_INSTANCE; }
    SQObjectPtr cls;
    SQUserPointer up = nullptr;
    SQRELEASEHOOK hook = nullptr;
    uint32_t nvalues = 0; // fields after the object (none once the collector cleared it)
    uint32_t udsize = 0;
    static SQInstance *make(SQSharedState *s, SQClass *c);
    ~SQInstance() override;
    SQObjectPtr *values() { return reinterpret_cast<SQObjectPtr *>(this + 1); }
    SQClass *klass() const { return cls._unVal.pClass; }
    bool get(const SQObject &key, SQObjectPtr &out);
    bool set(const SQObject &key, const SQObject &val);
    bool instanceof(SQClass *c) const;
    void gcvisit(SQGCVisitor &v) override;
    void gcclear() override;

  private:
    struct Extra {
        size_t bytes;
    };
    SQInstance(SQSharedState *s, SQClass *c);
    static void *operator new(size_t size, Extra e) { return ::operator new(size + e.bytes); }
    static void operator delete(void *p, Extra) { ::operator delete(p); }

  public:
    static void operator delete(void *p) { ::operator delete(p); }
};
static_assert(sizeof(SQInstance) % alignof(SQObjectPtr) == 0, "fields follow the object");

// Handles made from object pointers, inline: every frame and result is made with one.
#define SQ_PTRCTOR(T, OT)                                                                                      \
    inline SQObjectPtr::SQObjectPtr(T *p) {                                                                      \
        _type = OT;                                                                                              \
        _unVal.raw = 0;                                                                                          \
        _unVal.pRefCounted = p;                                                                                  \
        ++p->refs;                                                                                               \
    }
SQ_PTRCTOR(SQString, OT_STRING)
SQ_PTRCTOR(SQTable, OT_TABLE)
SQ_PTRCTOR(SQArray, OT_ARRAY)
SQ_PTRCTOR(SQClosure, OT_CLOSURE)
SQ_PTRCTOR(SQNativeClosure, OT_NATIVECLOSURE)
SQ_PTRCTOR(SQGenerator, OT_GENERATOR)
SQ_PTRCTOR(SQUserData, OT_USERDATA)
SQ_PTRCTOR(SQFunctionProto, OT_FUNCPROTO)
SQ_PTRCTOR(SQClass, OT_CLASS)
SQ_PTRCTOR(SQInstance, OT_INSTANCE)
SQ_PTRCTOR(SQWeakRef, OT_WEAKREF)
SQ_PTRCTOR(SQOuter, OT_OUTER)
#undef SQ_PTRCTOR

std::string sq_typename(SQObjectType t);
