// Cycle collector: finds groups of objects that only reference each other and frees them.
//
// Every container is reference counted; an object is garbage when all of its references come from other
// garbage. First everything the shared state and the main thread reach is marked, as a tracing collector
// does: that is alive. Of what is left (the candidates), the collector subtracts the references candidates
// hold on each other from their counts: whatever keeps a positive count is referenced from outside (another
// thread's host, API handles, C++ locals) and so is everything reachable from it. The rest is cleared and
// released.
#include "sqstate.h"

#include "sqvm.h"

void SQGCVisitor::drain() {
    while (!work.empty()) {
        SQCollectable *w = work.back();
        work.pop_back();
        w->gcvisit(*this);
    }
}

SQInteger SQSharedState::collect(std::vector<SQObjectPtr> *resurrect) {
    if (collecting) return 0;
    collecting = true;
    std::vector<SQCollectable *> &candidates = gccandidates, &garbage = gcgarbage;
    SQGCVisitor &v = gcvisitor;
    candidates.clear();
    garbage.clear();
    v.work.clear();
    v.counting = v.candidatesonly = false;
    try {
        v.visit(registry);
        v.visit(consttable);
        v.visit(refs);
        for (SQObjectPtr &d : delegates) v.visit(d);
        if (mainvm) v.visit(SQObjectPtr(mainvm));
        v.drain();
        for (SQCollectable *c = gclist; c; c = c->gcnext) {
            if (sq_gcmarked(c)) {
                c->refs &= kGCLow;
            } else {
                c->refs |= kGCCandidate;
                candidates.push_back(c);
            }
        }
        v.candidatesonly = true;
        v.counting = true;
        for (SQCollectable *c : candidates) c->gcvisit(v);
        v.counting = false;
        for (SQCollectable *c : candidates) {
            // A fresh object nobody holds yet is being built by the engine: keep it.
            if (sq_gcmarked(c) || (sq_gcexternal(c) <= 0 && (c->refs & kGCLow) != 0)) continue;
            c->refs |= kGCMarked;
            v.work.push_back(c);
            v.drain();
        }
        garbage.reserve(candidates.size()); // no push below can throw after a count was raised
        for (SQCollectable *c : candidates) {
            bool dead = !sq_gcmarked(c);
            c->refs &= kGCLow;
            if (dead) {
                c->refs++; // held until its turn below, whatever other garbage lets go of it first
                garbage.push_back(c);
            }
        }
    } catch (...) {
        // out of memory for the collector's lists: every count whole again, nothing collected
        for (SQCollectable *c = gclist; c; c = c->gcnext) c->refs &= kGCLow;
        collecting = false;
        throw;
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
    // Each object lets go of what it holds and is freed at once if nothing else holds it (else when the
    // last garbage holding it lets go): its memory is touched once, while it is still in the cache.
    for (SQCollectable *c : garbage) {
        c->gcclear();
        if (--c->refs == 0) c->destroy();
    }
    SQInteger n = (SQInteger)garbage.size();
    garbage.clear();
    collecting = false;
    return n;
}
