// Engine objects: strings, tables, arrays, closures, classes and instances.
#include "sqobject.h"

#include <cstdlib>

#include "sqstate.h"
#include "sqvm.h"

SQObjectPtr::SQObjectPtr(SQVM *p) {
    _type = OT_THREAD;
    _unVal.raw = 0;
    _unVal.pRefCounted = p;
    ++p->refs;
}

SQRefCounted::~SQRefCounted() {
    if (weakref) {
        weakref->obj._type = OT_NULL;
        weakref->obj._unVal.raw = 0;
    }
}

namespace {
// Freeing an object releases what it holds, which may free more: a long chain (each table holding the next)
// would nest one call per link and overflow the C stack. Past this depth objects wait in a list, linked
// through their reference count (zero, and no longer read), and the outermost release frees them one by one.
constexpr int kMaxDestroyDepth = 64;
thread_local int destroydepth = 0;
thread_local SQRefCounted *deferred = nullptr;
} // namespace

void sq_objdestroy(SQRefCounted *r) {
    if (destroydepth >= kMaxDestroyDepth) {
        // dead from now on for weak references too, as if freed at once
        if (r->weakref) {
            r->weakref->obj._type = OT_NULL;
            r->weakref->obj._unVal.raw = 0;
            r->weakref = nullptr;
        }
        r->refs = (SQUnsignedInteger)(uintptr_t)deferred;
        deferred = r;
        return;
    }
    destroydepth++;
    r->destroy();
    if (destroydepth == 1) {
        while (SQRefCounted *d = deferred) {
            deferred = (SQRefCounted *)(uintptr_t)d->refs;
            d->refs = 0;
            d->destroy();
        }
    }
    destroydepth--;
}

SQObjectPtr sq_weakto(const SQObject &o) {
    if (!ISREFCOUNTED(o._type)) return SQObjectPtr(o);
    SQWeakRef *w = o._unVal.pRefCounted->weakref;
    if (!w) {
        w = new SQWeakRef();
        w->obj = o;
        o._unVal.pRefCounted->weakref = w;
    }
    return SQObjectPtr(w);
}

SQCollectable::~SQCollectable() { ss->unlink(this); }

std::string sq_typename(SQObjectType t) {
    switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE: return "function";
    case OT_NATIVECLOSURE: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userpointer";
    case OT_THREAD: return "thread";
    case OT_FUNCPROTO: return "function";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
    case OT_OUTER: return "outer";
    }
    return "unknown";
}

static SQHash sq_mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
}

// Squirrel 3.1's string hash: the length, then the first characters (all of a string up to 31 bytes
// long, about 32 of a longer one), each read as a signed char widened to 16 bits.
static SQHash sq_keyhash(const char *s, SQInteger len) {
    SQHash h = (SQHash)len;
    size_t step = ((size_t)len >> 5) | 1;
    for (size_t l = (size_t)len; l >= step; l -= step)
        h ^= (h << 5) + (h >> 2) + (uint16_t)(int16_t)(signed char)*s++;
    return h;
}

// Where a key goes in a table, as Squirrel 3.1 places it: numbers by their integer value (a float
// truncated as the x86 conversion does, the most negative integer when out of range), strings by
// keyhash, other objects by their address.
SQHash sq_hashobj(const SQObject &o) {
    switch (o._type) {
    case OT_STRING: {
        SQString *s = o._unVal.pString;
        if (!s->haskeyhash) {
            s->keyhash = sq_keyhash(s->val, s->len);
            s->haskeyhash = true;
        }
        return s->keyhash;
    }
    case OT_INTEGER:
    case OT_BOOL: return (SQHash)o._unVal.nInteger;
    case OT_FLOAT: {
        SQFloat f = o._unVal.fFloat;
        return f >= -9223372036854775808.0 && f < 9223372036854775808.0 ? (SQHash)(SQInteger)f : (SQHash)INT64_MIN;
    }
    default: return (SQHash)((SQInteger)(uintptr_t)o._unVal.pRefCounted >> 3);
    }
}

// ---------------------------------------------------------------- strings

// Hashes every byte, a 64-bit word at a time: bytes are packed into a word in a register (first byte
// lowest, whatever the machine's byte order) and each full word is mixed into h. A string hashes the
// same however it is split into pieces, and h after a string's whole words (SQString::wordhash) lets a
// concatenation resume from its left operand and hash only the bytes it adds.
namespace {
template <class T> T sq_loadle(const char *p) {
    T v;
    memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = sizeof v == 8 ? (T)__builtin_bswap64(v) : (T)__builtin_bswap32((uint32_t)v);
#endif
    return v;
}

// The k bytes at p (0 < k <= 8) packed first byte lowest, with two overlapping loads instead of a
// loop: a byte read twice lands on the same bits both times.
uint64_t sq_packbytes(const char *p, size_t k) {
    if (k >= 4) return sq_loadle<uint32_t>(p) | (uint64_t)sq_loadle<uint32_t>(p + k - 4) << (8 * (k - 4));
    const unsigned char *u = (const unsigned char *)p;
    return u[0] | (uint64_t)u[k / 2] << (8 * (k / 2)) | (uint64_t)u[k - 1] << (8 * (k - 1));
}

struct SQStrHasher {
    uint64_t h = 0x243f6a8885a308d3ULL, w = 0;
    unsigned shift = 0;
    void bytes(const char *p, SQInteger n) {
        if (n <= 0) return;
        if (shift) { // top up the partial word first
            size_t k = std::min((size_t)n, (size_t)(64 - shift) / 8);
            w |= sq_packbytes(p, k) << shift;
            shift += 8 * (unsigned)k;
            p += k;
            n -= (SQInteger)k;
            if (shift < 64) return;
            word();
        }
        for (; n >= 8; n -= 8, p += 8) {
            w = sq_loadle<uint64_t>(p);
            word();
        }
        if (n > 0) {
            w = sq_packbytes(p, (size_t)n);
            shift = 8 * (unsigned)n;
        }
    }
    static uint64_t fold(uint64_t h, uint64_t w) {
        h = (h ^ w) * 0x9e3779b97f4a7c15ULL;
        return h ^ (h >> 32);
    }
    void word() {
        h = fold(h, w);
        w = 0;
        shift = 0;
    }
    // The hash of everything fed so far, len bytes; h stays the state after the whole words.
    SQHash done(SQInteger len) const { return sq_mix(fold(h, w) ^ (uint64_t)len); }
};
} // namespace

SQString *SQSharedState::str(const char *s, SQInteger len) {
    if (len < 0) len = (SQInteger)strlen(s);
    return concat(s, len, "", 0);
}

SQString *SQSharedState::concat(const char *a, SQInteger la, const char *b, SQInteger lb) {
    SQStrHasher hs;
    hs.bytes(a, la);
    hs.bytes(b, lb);
    return intern(a, la, b, lb, hs.h, hs.done(la + lb));
}

SQString *SQSharedState::append(const SQString *a, const char *b, SQInteger lb) {
    SQStrHasher hs;
    hs.h = a->wordhash;
    SQInteger whole = a->len & ~(SQInteger)7;
    hs.bytes(a->val + whole, a->len - whole);
    hs.bytes(b, lb);
    return intern(a->val, a->len, b, lb, hs.h, hs.done(a->len + lb));
}

SQString *SQSharedState::intern(const char *a, SQInteger la, const char *b, SQInteger lb, uint64_t wordhash,
                                SQHash h) {
    SQInteger len = la + lb;
    size_t bucket = h & (strtab.size() - 1);
    for (SQString *p = strtab[bucket]; p; p = p->next)
        if (p->hash == h && p->len == len && memcmp(p->val, a, (size_t)la) == 0 &&
            memcmp(p->val + la, b, (size_t)lb) == 0)
            return p;
    // through operator new, as every other object: a host (the fuzz target) that counts memory sees strings too
    void *mem = ::operator new(sizeof(SQString) + (size_t)len);
    SQString *n = new (mem) SQString();
    n->ss = this;
    n->len = len;
    n->hash = h;
    n->wordhash = wordhash;
    memcpy(n->val, a, (size_t)la);
    memcpy(n->val + la, b, (size_t)lb);
    n->val[len] = 0;
    n->next = strtab[bucket];
    strtab[bucket] = n;
    if (++nstrings > (SQInteger)strtab.size()) growstrings();
    return n;
}

void SQSharedState::growstrings() {
    std::vector<SQString *> nt(strtab.size() * 2, nullptr);
    for (SQString *head : strtab)
        for (SQString *p = head; p;) {
            SQString *nx = p->next;
            size_t nb = p->hash & (nt.size() - 1);
            p->next = nt[nb];
            nt[nb] = p;
            p = nx;
        }
    strtab.swap(nt);
}

SQObjectPtr SQSharedState::strobj(const char *s, SQInteger len) { return SQObjectPtr(str(s, len)); }

void SQSharedState::unlinkstring(SQString *s) {
    SQString **pp = &strtab[s->hash & (strtab.size() - 1)];
    while (*pp != s) pp = &(*pp)->next;
    *pp = s->next;
    nstrings--;
}

void SQString::destroy() {
    ss->unlinkstring(this);
    this->~SQString();
    ::operator delete(this);
}

// ---------------------------------------------------------------- tables

// A capacity asked for through the API is a hint; beyond this the table grows as it fills, so a wild
// hint cannot allocate gigabytes up front.
static const SQInteger kMaxPresize = 1 << 16;

template <class T> void *SQPooled<T>::operator new(size_t n, SQSharedState *s) { return s->pool.alloc(n); }
template <class T> void SQPooled<T>::operator delete(void *p, SQSharedState *s) { s->pool.release(p, sizeof(T)); }
template <class T> void SQPooled<T>::dispose(T *o) {
    SQPool &pool = o->ss->pool;
    o->~T();
    pool.release(o, sizeof(T));
}
template struct SQPooled<SQTable>;
template struct SQPooled<SQArray>;

SQArray::SQArray(SQSharedState *s, SQInteger n) : SQCollectable(s), values(&s->pool) { values.resize((size_t)n); }

SQTable::SQTable(SQSharedState *s, SQInteger cap) : SQCollectable(s), nodes(&s->pool) {
    cap = std::min(cap, kMaxPresize);
    size_t size = 4;
    while (cap > (SQInteger)size) size <<= 1;
    allocnodes(size);
}

void SQTable::allocnodes(size_t size) {
    nodes.truncate(0);
    nodes.resize(size);
    firstfree = size - 1;
    count = 0;
}

namespace {
// Moves a value into a null handle, its count unchanged.
void sq_rawmove(SQObject &to, SQObject &from) {
    to._type = from._type;
    to._unVal = from._unVal;
    from._type = OT_NULL;
    from._unVal.raw = 0;
}
} // namespace

SQ_HOT SQTable::Node *SQTable::insert(const SQObject &key, uint32_t h) {
    Node *nd = nodes.data(); // locals: the stores below could alias the members, as far as the compiler knows
    size_t mask = nodes.size() - 1, ff = firstfree;
    size_t mp = h & mask;
    if (nd[mp].key._type != OT_NULL) {
        size_t other = nd[mp].hash & mask; // the main position of the key found there
        if (mp > ff && other != mp) {
            // that key is off its own main position: it moves to the free node, the new key takes mp
            size_t prev = other;
            while (nd[prev].next != (int32_t)mp) prev = (size_t)nd[prev].next;
            nd[prev].next = (int32_t)ff;
            sq_rawmove(nd[ff].key, nd[mp].key);
            sq_rawmove(nd[ff].val, nd[mp].val);
            nd[ff].next = nd[mp].next;
            nd[ff].hash = nd[mp].hash;
            nd[mp].next = -1;
        } else { // the new key takes the free node, chained after mp
            nd[ff].next = nd[mp].next;
            nd[mp].next = (int32_t)ff;
            mp = ff;
        }
    }
    nd[mp].key._type = key._type;
    nd[mp].key._unVal = key._unVal;
    nd[mp].hash = h;
    for (;;) {
        if (nd[ff].key._type == OT_NULL && nd[ff].next < 0) {
            firstfree = ff;
            count++;
            return &nd[mp];
        }
        if (ff == 0) {
            firstfree = 0;
            return nullptr;
        }
        ff--;
    }
}

void SQTable::newslot(const SQObject &key, const SQObject &val) {
    uint32_t h = (uint32_t)sq_keypos(key);
    if (Node *n = findat(key, h & (nodes.size() - 1))) {
        n->val = val;
        return;
    }
    // Copies of the fields: key or val may be a node of this table, which placing the key may move.
    SQObject k = SQObjectPtr::copyof(key), v = SQObjectPtr::copyof(val);
    sq_objaddref(k);
    Node *n = insert(k, h);
    if (__builtin_expect(!n, 0)) n = rebuildfor(k);
    n->val.fill(v);
}

// No free node is left: the rebuild re-places the new key (its value still null) among the others.
__attribute__((noinline)) SQTable::Node *SQTable::rebuildfor(const SQObject &key) {
    rehash(true);
    return find(key);
}

void SQTable::rehash(bool force) {
    size_t oldsize = nodes.size(), size = oldsize;
    if ((size_t)count >= oldsize - oldsize / 4) size = oldsize * 2;
    else if ((size_t)count <= oldsize / 4 && oldsize > 4) size = oldsize / 2;
    else if (!force) return;
    SQRelocArray<Node> old(nodes.pool());
    old.swap(nodes);
    allocnodes(size);
    for (Node &n : old) // the new size always leaves a node free
        if (n.key._type != OT_NULL) {
            SQObject k = SQObjectPtr::copyof(n.key);
            n.key._type = OT_NULL;
            n.key._unVal.raw = 0;
            if (Node *m = insert(k, n.hash)) sq_rawmove(m->val, n.val);
        }
}

bool SQTable::remove(const SQObject &key) {
    Node *n = find(key);
    if (!n) return false;
    // The node is cleared before its key and value are released: a destructor run by the release may
    // reach this table again.
    SQObjectPtr oldkey = n->key, oldval = n->val;
    n->key.null();
    n->val.null();
    count--;
    rehash(false);
    return true;
}

SQInteger SQTable::next(SQInteger pos, SQObjectPtr &key, SQObjectPtr &val) {
    for (size_t i = (size_t)pos; i < nodes.size(); i++)
        if (nodes[i].key._type != OT_NULL) {
            key = nodes[i].key;
            val = nodes[i].val;
            return (SQInteger)i + 1;
        }
    return -1;
}

void SQTable::clear() {
    SQRelocArray<Node> old(nodes.pool());
    old.swap(nodes);
    allocnodes(old.size());
    rehash(true);
}

// A clone has as many nodes and takes the keys in the original's order.
SQObjectPtr SQTable::clone() {
    SQTable *t = new (ss) SQTable(ss);
    SQObjectPtr hold(t);
    t->allocnodes(nodes.size());
    for (Node &n : nodes)
        if (n.key._type != OT_NULL) {
            sq_objaddref(n.key);
            if (Node *m = t->insert(n.key, n.hash)) m->val.fill(n.val);
        }
    t->delegate = delegate;
    return hold;
}

void SQTable::gcvisit(SQGCVisitor &v) {
    for (Node &n : nodes) {
        if (n.key._type == OT_NULL) continue; // a free node holds nothing
        v.visit(n.key);
        v.visit(n.val);
    }
    v.visit(delegate);
}

// Empties the nodes where they are: a table the collector clears is about to be freed, so building it
// fresh nodes (as clear() does) would only allocate what is freed at once.
void SQTable::gcclear() {
    for (Node &n : nodes) {
        n.key.null();
        n.val.null();
        n.next = -1;
    }
    firstfree = nodes.size() - 1;
    count = 0;
    delegate.null();
}

void SQArray::gcvisit(SQGCVisitor &v) {
    for (SQObjectPtr &o : values) v.visit(o);
}

SQUserData::~SQUserData() {
    if (hook) hook(data.data(), size);
}

SQInteger SQFunctionProto::lineof(SQInteger pc) const {
    SQInteger line = firstline;
    for (const SQLineInfo &l : lines) {
        if (l.pc > pc) break;
        line = l.line;
    }
    return line;
}

SQClosure *SQClosure::make(SQSharedState *s, SQFunctionProto *p, const SQObject &roottable) {
    size_t n = p->outers.size() + (size_t)std::max<SQInteger>(p->ndefaults, 0);
    return new (Extra{n * sizeof(SQObjectPtr)}) SQClosure(s, p, roottable);
}

SQClosure *SQClosure::clone() {
    SQClosure *c = make(ss, proto_, SQObjectPtr());
    for (uint32_t i = 0; i < c->nouters + c->ndefaults && i < nouters + ndefaults; i++) c->outers()[i] = outers()[i];
    c->root = root;
    c->env = env;
    c->base.reset(base.get());
    return c;
}

SQClosure::SQClosure(SQSharedState *s, SQFunctionProto *p, const SQObject &roottable)
    : SQCollectable(s), root(sq_weakto(roottable)), proto_(p) {
    p->refs++;
    size_t no = p->outers.size(), nd = (size_t)std::max<SQInteger>(p->ndefaults, 0);
    for (size_t i = 0; i < no + nd; i++) new (outers() + i) SQObjectPtr();
    nouters = (uint32_t)no;
    ndefaults = (uint32_t)nd;
}

SQClosure::~SQClosure() {
    gcclear();
    if (--proto_->refs == 0) sq_objdestroy(proto_);
}

void SQClosure::gcvisit(SQGCVisitor &v) {
    for (uint32_t i = 0; i < nouters + ndefaults; i++) v.visit(outers()[i]);
    v.visit(env);
    v.visit(root);
    if (SQClass *b = base.get()) {
        SQObject o;
        o._type = OT_CLASS;
        o._unVal.pClass = b;
        v.visit(o);
    }
}

void SQClosure::gcclear() {
    for (uint32_t n = nouters + ndefaults; n > 0; n--) outers()[n - 1].~SQObjectPtr();
    nouters = ndefaults = 0;
    env.null();
    root.null();
    base.reset(nullptr);
}

void SQNativeClosure::gcvisit(SQGCVisitor &v) {
    for (SQObjectPtr &o : outers) v.visit(o);
    v.visit(env);
}

void SQNativeClosure::gcclear() {
    outers.clear();
    env.null();
}

void SQGenerator::gcvisit(SQGCVisitor &v) {
    v.visit(closure);
    for (SQObjectPtr &o : stack) v.visit(o);
}

void SQGenerator::gcclear() {
    closure.null();
    stack.clear();
    state = SQGEN_DEAD;
}

// ---------------------------------------------------------------- classes

SQClass::SQClass(SQSharedState *s, SQClass *b) : SQCollectable(s), serial(++s->classserials) {
    // a derived class starts from a copy of its base's member table, laid out alike
    members = b ? b->memtab()->clone() : SQObjectPtr(new (s) SQTable(s));
    if (!b) return;
    base = SQObjectPtr(b);
    fields = b->fields;
    classvals = b->classvals;
    for (int i = 0; i < MT_COUNT; i++) metamethods[i] = b->metamethods[i];
    constructor = b->constructor;
    typetag = b->typetag;
    hook = b->hook;
    udsize = b->udsize;
}

void SQClass::newmember(const SQObject &key, const SQObject &val, const SQObject &memberattrs, bool isstatic) {
    bool isfunc = val._type == OT_CLOSURE || val._type == OT_NATIVECLOSURE;
    SQObjectPtr handle;
    bool found = memtab()->get(key, handle);
    SQInteger h = found ? handle._unVal.nInteger : 0;
    if (found && (h & 1)) { // a field keeps being a field: its default changes
        fields[(size_t)(h >> 1)].val = val;
        if (memberattrs._type != OT_NULL) fields[(size_t)(h >> 1)].attrs = memberattrs;
        return;
    }
    if (isfunc && key._type == OT_STRING) // metamethods are no members
        for (int i = 0; i < MT_COUNT; i++)
            if (sq_rawequal(key, ss->metanames[i])) {
                metamethods[i] = val;
                return;
            }
    if (!isstatic && !isfunc) {
        memtab()->newslot(key, SQObjectPtr((SQInteger)((fields.size() << 1) | 1)));
        fields.push_back(SQClassMember{SQObjectPtr(val), SQObjectPtr(memberattrs)});
        return;
    }
    // A class value. A derived class takes a copy of a function, whose 'base' is its own base class: the
    // function given stays as it was, and holds no reference to this class (no cycle through its members).
    SQObjectPtr v(val);
    if (val._type == OT_CLOSURE && base._type == OT_CLASS) {
        v = SQObjectPtr(val._unVal.pClosure->clone());
        v._unVal.pClosure->base.reset(base._unVal.pClass);
    }
    if (found) { // replaced in place
        classvals[(size_t)(h >> 1)].val = v;
        if (memberattrs._type != OT_NULL) classvals[(size_t)(h >> 1)].attrs = memberattrs;
    } else {
        memtab()->newslot(key, SQObjectPtr((SQInteger)(classvals.size() << 1)));
        classvals.push_back(SQClassMember{v, SQObjectPtr(memberattrs)});
    }
    if (sq_rawequal(key, ss->s_constructor)) constructor = v;
}

bool SQClass::get(const SQObject &key, SQObjectPtr &out) {
    SQObjectPtr handle;
    if (!memtab()->get(key, handle)) return false;
    SQInteger h = handle._unVal.nInteger;
    out = (h & 1) ? fields[(size_t)(h >> 1)].val : classvals[(size_t)(h >> 1)].val;
    return true;
}

void SQClass::gcvisit(SQGCVisitor &v) {
    v.visit(base);
    v.visit(members);
    for (SQClassMember &m : fields) {
        v.visit(m.val);
        v.visit(m.attrs);
    }
    for (SQClassMember &m : classvals) {
        v.visit(m.val);
        v.visit(m.attrs);
    }
    for (SQObjectPtr &m : metamethods) v.visit(m);
    v.visit(attrs);
    v.visit(constructor);
}

void SQClass::gcclear() {
    base.null();
    members.null();
    fields.clear();
    classvals.clear();
    for (SQObjectPtr &m : metamethods) m.null();
    attrs.null();
    constructor.null();
    members = SQObjectPtr(new (ss) SQTable(ss));
}

SQInstance *SQInstance::make(SQSharedState *s, SQClass *c) {
    size_t n = c->fields.size(), ud = c->udsize > 0 ? (size_t)c->udsize : 0;
    return new (Extra{n * sizeof(SQObjectPtr) + ud}) SQInstance(s, c);
}

SQInstance::SQInstance(SQSharedState *s, SQClass *c) : SQCollectable(s), cls(c) {
    SQObjectPtr *v = values();
    for (SQClassMember &m : c->fields) new (v + nvalues++) SQObjectPtr(m.val);
    if (c->udsize > 0) {
        udsize = (uint32_t)c->udsize;
        up = v + nvalues;
        memset(up, 0, udsize);
    }
    hook = c->hook;
    c->locked = true;
}

SQInstance::~SQInstance() {
    if (hook) hook(up, (SQInteger)udsize);
    gcclear();
}

bool SQInstance::get(const SQObject &key, SQObjectPtr &out) {
    SQTable::Node *n = klass() ? klass()->memtab()->find(key) : nullptr;
    if (!n) return false;
    SQInteger h = n->val._unVal.nInteger;
    out = (h & 1) ? values()[h >> 1] : klass()->classvals[(size_t)(h >> 1)].val;
    return true;
}

bool SQInstance::set(const SQObject &key, const SQObject &val) {
    SQTable::Node *n = klass() ? klass()->memtab()->find(key) : nullptr;
    if (!n) return false;
    SQInteger h = n->val._unVal.nInteger;
    if (!(h & 1)) return false; // methods and statics belong to the class
    values()[h >> 1] = val;
    return true;
}

bool SQInstance::instanceof(SQClass *c) const {
    for (SQClass *k = klass(); k; k = k->base._type == OT_CLASS ? k->base._unVal.pClass : nullptr)
        if (k == c) return true;
    return false;
}

void SQInstance::gcvisit(SQGCVisitor &v) {
    v.visit(cls);
    for (uint32_t i = 0; i < nvalues; i++) v.visit(values()[i]);
}

void SQInstance::gcclear() {
    while (nvalues > 0) values()[--nvalues].~SQObjectPtr();
    cls.null();
}
