// Shared VM state: creation of the common tables and strings, the collectable list, teardown.
#include "sqstate.h"

#include "sqvm.h"

// The constructor turns entry i into metanames[i], so the order here must match the MT_
// enumerators. The array size comes from MT_COUNT, so a forgotten name would leave a null pointer
// rather than fail to compile.
static const char *const kMetaNames[MT_COUNT] = {"_add",     "_sub",      "_mul",     "_div",    "_modulo",
                                                 "_unm",     "_typeof",   "_cmp",     "_call",   "_cloned",
                                                 "_newslot", "_delslot",  "_tostring", "_nexti", "_get",
                                                 "_set",     "_inherited", "_newmember"};

SQSharedState::SQSharedState() : strtab(256, nullptr) {
    registry = SQObjectPtr(new (this) SQTable(this));
    consttable = SQObjectPtr(new (this) SQTable(this));
    refs = SQObjectPtr(new (this) SQTable(this));
    for (int i = 0; i < MT_COUNT; i++) metanames[i] = strobj(kMetaNames[i]);
    s_constructor = strobj("constructor");
    s_this = strobj("this");
    s_vargv = strobj("vargv");
    s_empty = strobj("");
}

// Frees every remaining object: cycles included, since the VM is going away.
SQSharedState::~SQSharedState() {
    // Keeps beforealloc() from starting a collection during teardown.
    collecting = true;
    std::vector<SQObjectPtr> held;
    // A counted reference to each listed object keeps them all alive through the gcclear() calls
    // below. Without it, clearing one object could free another that the loop has yet to visit.
    for (SQCollectable *c = gclist; c; c = c->gcnext) {
        SQObject o;
        o._type = c->objtype();
        o._unVal.raw = 0;
        o._unVal.pRefCounted = c;
        held.push_back(SQObjectPtr(o));
    }
    for (SQObjectPtr &h : held) static_cast<SQCollectable *>(h._unVal.pRefCounted)->gcclear();
    registry.null();
    consttable.null();
    refs.null();
    for (SQObjectPtr &d : delegates) d.null();
    held.clear();
    for (SQObjectPtr &m : metanames) m.null();
    s_constructor.null();
    s_this.null();
    s_vargv.null();
    s_empty.null();
}
