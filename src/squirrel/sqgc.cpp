// Cycle collector: finds groups of objects that only reference each other and frees them.
//
// Every container is reference counted; an object is garbage when all of its references come
// from other garbage. The collector subtracts the references containers hold on each other from
// their counts: whatever keeps a positive count is referenced from outside (stack, API handles,
// C++ locals) and so is everything reachable from it. The rest is cleared and released.
#include "sqstate.h"

#include "sqvm.h"

SQInteger SQSharedState::collect(std::vector<SQObjectPtr> *resurrect) {
    if (collecting) return 0;
    collecting = true;
    for (SQCollectable *c = gclist; c; c = c->gcnext) sq_gcsetcount(c, (int32_t)(c->refs & kGCLow));
    std::vector<SQCollectable *> garbage;
    try {
        SQGCVisitor v;
        for (SQCollectable *c = gclist; c; c = c->gcnext) c->gcvisit(v);
        v.marking = true;
        for (SQCollectable *c = gclist; c; c = c->gcnext)
            // A fresh object nobody holds yet is being built by the engine: keep it.
            if (sq_gccount(c) > 0 || (c->refs & kGCLow) == 0) {
                sq_gcsetcount(c, kGCMarked);
                v.work.push_back(c);
            }
        while (!v.work.empty()) {
            SQCollectable *c = v.work.back();
            v.work.pop_back();
            c->gcvisit(v);
        }
        for (SQCollectable *c = gclist; c; c = c->gcnext)
            if (sq_gccount(c) != kGCMarked) garbage.push_back(c);
    } catch (...) {
        // out of memory for the collector's lists: every count whole again, nothing collected
        for (SQCollectable *c = gclist; c; c = c->gcnext) c->refs &= kGCLow;
        collecting = false;
        throw;
    }
    for (SQCollectable *c = gclist; c; c = c->gcnext) c->refs &= kGCLow;
    for (SQCollectable *c : garbage) c->refs++;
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
