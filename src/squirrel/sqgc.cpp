// Cycle collector: finds groups of objects that only reference each other and frees them.
//
// Every container is reference counted; an object is garbage when all of its references come
// from other garbage. The collector subtracts the references containers hold on each other from
// their counts: whatever keeps a positive count is referenced from outside (stack, API handles,
// C++ locals) and so is everything reachable from it. The rest is cleared and released.
#include "sqstate.h"

#include "sqvm.h"

static bool sq_iscollectable(SQObjectType t) {
    switch (t) {
    case OT_TABLE:
    case OT_ARRAY:
    case OT_USERDATA:
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_GENERATOR:
    case OT_CLASS:
    case OT_INSTANCE:
    case OT_OUTER:
    case OT_THREAD: return true;
    default: return false;
    }
}

static SQCollectable *sq_collectable(const SQObject &o) {
    return sq_iscollectable(o._type) ? static_cast<SQCollectable *>(o._unVal.pRefCounted) : nullptr;
}

namespace {
constexpr SQInteger kMarked = INT64_MAX;

struct Subtract : SQGCVisitor {
    void visit(const SQObject &o) override {
        if (SQCollectable *c = sq_collectable(o)) c->gcrefs--;
    }
};

struct Mark : SQGCVisitor {
    std::vector<SQCollectable *> work;
    void visit(const SQObject &o) override {
        SQCollectable *c = sq_collectable(o);
        if (c && c->gcrefs != kMarked) {
            c->gcrefs = kMarked;
            work.push_back(c);
        }
    }
};
} // namespace

SQInteger SQSharedState::collect(std::vector<SQObjectPtr> *resurrect) {
    if (collecting) return 0;
    collecting = true;
    std::vector<SQCollectable *> all;
    for (SQCollectable *c = gclist; c; c = c->gcnext) {
        c->gcrefs = (SQInteger)c->refs;
        all.push_back(c);
    }
    Subtract sub;
    for (SQCollectable *c : all) c->gcvisit(sub);
    Mark mark;
    for (SQCollectable *c : all)
        // A fresh object nobody holds yet is being built by the engine: keep it.
        if (c->gcrefs > 0 || c->refs == 0) {
            c->gcrefs = kMarked;
            mark.work.push_back(c);
        }
    while (!mark.work.empty()) {
        SQCollectable *c = mark.work.back();
        mark.work.pop_back();
        c->gcvisit(mark);
    }
    std::vector<SQCollectable *> garbage;
    for (SQCollectable *c : all)
        if (c->gcrefs != kMarked) {
            c->refs++;
            garbage.push_back(c);
        }
    if (resurrect) {
        // hand the unreachable objects back instead of freeing them
        for (SQCollectable *c : garbage) {
            SQObject o;
            o._type = c->objtype();
            o._unVal.raw = 0;
            o._unVal.pRefCounted = c;
            resurrect->push_back(SQObjectPtr(o));
            c->refs--;
        }
        collecting = false;
        return (SQInteger)garbage.size();
    }
    for (SQCollectable *c : garbage) c->gcclear();
    for (SQCollectable *c : garbage)
        if (--c->refs == 0) c->destroy();
    collecting = false;
    return (SQInteger)garbage.size();
}
