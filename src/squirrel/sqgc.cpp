// Cycle collector: finds groups of objects that only reference each other and frees them.
//
// Every container is reference counted; an object is garbage when all of its references come from other
// garbage. First everything the shared state and the main thread reach is marked, as a tracing collector
// does: that is alive, and when it is every object there is nothing more to do. Of what is left (the
// candidates), the collector subtracts the references candidates hold on each other from their counts:
// whatever keeps a positive count is referenced from outside (another thread's host, API handles, C++
// locals) and so is everything reachable from it. The rest is cleared and released.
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
    unsigned e = gcepoch ^ 1; // every object carries the last epoch: none is marked
    gcepoch = e;
    v.epoch = e;
    v.counting = false;
    v.marked = 0;
    try {
        v.visit(registry);
        v.visit(consttable);
        v.visit(refs);
        for (SQObjectPtr &d : delegates) v.visit(d);
        if (mainvm) v.visit(SQObjectPtr(mainvm));
        v.drain();
        if (v.marked < ncollectables) {
            // every unmarked object is a candidate: count what each holds on the others as it is found
            v.counting = true;
            for (SQCollectable *c = gclist; c; c = c->gcnext)
                if (!c->gcmarked(e)) {
                    candidates.push_back(c);
                    c->gcvisit(v);
                }
            v.counting = false;
        }
        // no push below can throw
        garbage.reserve(candidates.size());
        if (resurrect) resurrect->reserve(resurrect->size() + candidates.size());
        bool reached = false;
        for (SQCollectable *c : candidates) {
            if (c->gcmarked(e)) continue;
            if (sq_gcexternal(c) <= 0 && (c->refs & kGCLow) != 0) {
                garbage.push_back(c); // unless a candidate held from outside reaches it below
                continue;
            }
            // held from outside, or a fresh object nobody holds yet that the engine is building: it lives,
            // and so does what it reaches
            c->setgcmark(e);
            v.work.push_back(c);
            v.drain();
            reached = true;
        }
        if (reached) {
            for (SQCollectable *c : candidates)
                if (c->gcmarked(e)) c->refs &= kGCLow;
            garbage.erase(std::remove_if(garbage.begin(), garbage.end(),
                                         [e](const SQCollectable *c) { return c->gcmarked(e); }),
                          garbage.end());
        }
    } catch (...) {
        // out of memory for the collector's lists: every count whole again, every object marked, nothing
        // collected
        for (SQCollectable *c = gclist; c; c = c->gcnext) {
            c->refs &= kGCLow;
            c->setgcmark(e);
        }
        collecting = false;
        throw;
    }
    // A garbage object's count keeps the references other garbage holds on it in its upper half, so it
    // cannot drop to zero while those let go of it, until its own turn comes.
    if (resurrect) {
        // hand the unreachable objects back instead of freeing them
        for (SQCollectable *c : garbage) {
            c->refs &= kGCLow;
            c->setgcmark(e); // alive again
            SQObject o;
            o._type = c->objtype();
            o._unVal.raw = 0;
            o._unVal.pRefCounted = c;
            resurrect->push_back(SQObjectPtr(o));
        }
        collecting = false;
        return (SQInteger)garbage.size();
    }
    // Each object lets go of what it holds and is freed at once if nothing else holds it (else when the
    // last garbage holding it lets go): its memory is touched once, while it is still in the cache.
    for (SQCollectable *c : garbage) {
        c->gcclear();
        if ((c->refs &= kGCLow) == 0) c->destroy();
    }
    SQInteger n = (SQInteger)garbage.size();
    garbage.clear();
    collecting = false;
    return n;
}
