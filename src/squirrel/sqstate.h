// State shared by every thread of one VM: string table, collectable list, registry, delegates.
#pragma once

#include "sqobject.h"

enum SQDelegateKind { DL_TABLE, DL_ARRAY, DL_STRING, DL_NUMBER, DL_CLOSURE, DL_GENERATOR, DL_THREAD,
                      DL_CLASS, DL_INSTANCE, DL_WEAKREF, DL_COUNT };

struct SQSharedState {
    SQPool pool; // first: the objects that use it are all gone before it is
    std::vector<SQString *> strtab;
    SQInteger nstrings = 0;
    SQCollectable *gclist = nullptr;
    size_t ncollectables = 0; // in gclist
    unsigned gcepoch = 0;     // the mark of the last collection (see SQCollectable::gcprevmark)
    SQObjectPtr registry, consttable, refs;
    SQObjectPtr delegates[DL_COUNT];
    SQObjectPtr metanames[MT_COUNT];
    SQObjectPtr s_constructor, s_this, s_vargv, s_empty;
    SQPRINTFUNCTION printfn = nullptr, errorfn = nullptr;
    SQCOMPILERERROR compilererror = nullptr;
    bool debuginfo = true;
    bool notifyall = false;
    bool gcstress = false;
    bool collecting = false;
    // the collector's lists, kept between collections: growing and freeing large blocks each time made
    // the C library consolidate its free lists
    SQGCVisitor gcvisitor;
    std::vector<SQCollectable *> gccandidates, gcgarbage;
    SQUserPointer foreign = nullptr;
    SQRELEASEHOOK releasehook = nullptr;
    std::vector<char> scratch;
    SQVM *mainvm = nullptr;
    uint64_t classserials = 0; // numbers every class ever made, for the member caches

    SQSharedState();
    ~SQSharedState();
    SQString *str(const char *s, SQInteger len = -1);
    // Interns a[0..la) followed by b[0..lb) without building the joined text first.
    SQString *concat(const char *a, SQInteger la, const char *b, SQInteger lb);
    // The same for a string followed by b[0..lb); hashes only the bytes a does not already cover.
    SQString *append(const SQString *a, const char *b, SQInteger lb);
    SQObjectPtr strobj(const char *s, SQInteger len = -1);
    void unlinkstring(SQString *s);
    void growstrings();
    SQString *intern(const char *a, SQInteger la, const char *b, SQInteger lb, uint64_t wordhash, SQHash h);
    void link(SQCollectable *c) {
        c->gcnext = gclist;
        c->gcprevmark = gcepoch; // first in the list, with the mark the objects left by the last collection carry
        if (gclist) gclist->setgcprev(c);
        gclist = c;
        ncollectables++;
    }
    void unlink(SQCollectable *c) {
        SQCollectable *p = c->gcprev();
        if (p)
            p->gcnext = c->gcnext;
        else
            gclist = c->gcnext;
        if (c->gcnext) c->gcnext->setgcprev(p);
        ncollectables--;
    }
    // Frees unreachable reference cycles (or, given resurrect, returns them there); returns how many.
    SQInteger collect(std::vector<SQObjectPtr> *resurrect = nullptr);
    void beforealloc() {
        if (gcstress && !collecting) collect();
    }
};

inline SQCollectable::SQCollectable(SQSharedState *s) : ss(s) {
    s->beforealloc();
    s->link(this);
}
