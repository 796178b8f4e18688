// The virtual machine: one thread of execution with its value stack and call frames.
#pragma once

#include <memory>
#include <stdexcept>

#include "sqstate.h"

// A script exception travelling through the engine; the API boundary turns it into SQ_ERROR.
struct SQException {
    SQObjectPtr value;
    bool stop = false;         // the budget's stop, which no try block may catch
    SQInteger reportedat = -1; // the execution level whose error handler has seen it
};

struct SQCallInfo {
    SQObjectPtr closure; // SQClosure or SQNativeClosure
    const SQInstruction *pc = nullptr;
    SQInteger base = 0;   // stack index of 'this'
    SQInteger target = 0; // where the result goes
    SQInteger ntraps = 0; // trap stack height at entry
    SQGenerator *gen = nullptr;
    bool root = false; // returning from this frame leaves execute()
    bool wantresult = true; // false: a constructor, whose call leaves the instance in the target slot
};

// The call frames: blocks of frames that never move, so the interpreter may keep a pointer to the running
// frame while deeper calls come and go, and the stack grows to its limit without reserving it up front.
class SQFrameStack {
  public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    SQCallInfo &back() { return *top_; }
    const SQCallInfo &back() const { return *top_; }
    SQCallInfo &operator[](size_t i) { return blocks_[i >> kShift][i & kMask]; }
    const SQCallInfo &operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    // A fresh frame on top (unused frames are always in their default state).
    SQCallInfo &emplace_back() {
        if ((size_ & kMask) == 0) {
            if ((size_ >> kShift) == blocks_.size()) blocks_.emplace_back(new SQCallInfo[kBlock]);
            top_ = blocks_[size_ >> kShift].get();
        } else {
            top_++;
        }
        size_++;
        return *top_;
    }
    void push_back(SQCallInfo &&ci) { emplace_back() = std::move(ci); }
    void push_back(const SQCallInfo &ci) { emplace_back() = ci; }
    void pop_back() {
        *top_ = SQCallInfo();
        size_--;
        if (size_ == 0) top_ = nullptr;
        else if ((size_ & kMask) == 0) top_ = &blocks_[(size_ - 1) >> kShift][kMask];
        else top_--;
    }
    void clear() {
        while (size_ > 0) pop_back();
    }

  private:
    static constexpr size_t kShift = 8, kBlock = size_t(1) << kShift, kMask = kBlock - 1;
    std::vector<std::unique_ptr<SQCallInfo[]>> blocks_;
    SQCallInfo *top_ = nullptr;
    size_t size_ = 0;
};

struct SQTrap {
    const SQInstruction *handler;
    SQInteger sp;
    SQInteger frame;
};

struct SQVM : SQCollectable {
    SQObjectType objtype() const override { return OT_THREAD; }
    std::vector<SQObjectPtr> stack;
    SQInteger top = 0;
    SQFrameStack frames;
    std::vector<SQTrap> traps;
    SQOuter *openouters = nullptr;
    SQObjectPtr roottable;
    SQObjectPtr errorhandler;
    SQObjectPtr lasterror;
    SQUserPointer foreign = nullptr;
    SQRELEASEHOOK releasehook = nullptr;
    SQInteger state = SQ_VMSTATE_IDLE;
    SQInteger nativedepth = 0; // nested execute() and native calls, bounds the C stack
    SQInteger framelimit, nativelimit;
    bool suspendrequest = false;
    SQObjectPtr suspendvalue;
    SQInteger suspendtarget = 0; // stack slot receiving the wakeup value
    bool suspendwantresult = false;
    bool raiseerror = true;
    // The execution level the running code belongs to: its first frame and whether an error that no
    // try of it catches goes to the error handler. Native code calling a script starts a new level.
    SQInteger execroot = 0;
    bool execraise = true;
    SQInteger budget = -1; // backward jumps and calls left before the script is stopped; <0: no limit
    bool pendingthrow = false; // execute() raises pendingerror first (wakeupthrow)
    SQObjectPtr pendingerror;
    bool errornotified = false;

    explicit SQVM(SQSharedState *s);
    ~SQVM() override;
    void gcvisit(SQGCVisitor &v) override;
    void gcclear() override;

    // API stack: index 1 is the first slot of the innermost native frame (or of the stack).
    SQInteger apibase() const { return frames.empty() ? 0 : frames.back().base; }
    SQObjectPtr &at(SQInteger idx) { return stack[(size_t)absindex(idx)]; }
    SQInteger absindex(SQInteger idx) const { return idx > 0 ? apibase() + idx - 1 : top + idx; }
    void push(const SQObject &o) {
        if (top >= (SQInteger)stack.size()) reserve(1);
        stack[(size_t)top++] = o;
    }
    void pop(SQInteger n = 1) {
        while (n-- > 0 && top > 0) stack[(size_t)--top].null();
    }
    // Makes room for n more values above the top (the stack may move).
    void reserve(SQInteger n) {
        if (top + n > (SQInteger)stack.size()) grow(n);
    }
    void grow(SQInteger n);
    void settop(SQInteger t) {
        if (t > top) growtop(t);
        else
            while (top > t) stack[(size_t)--top].null();
    }
    void growtop(SQInteger t);

    [[noreturn]] void raise(const char *fmt, ...);
    [[noreturn]] void raiseobj(const SQObject &o);
    [[noreturn]] void raiseidx(const SQObject &key);
    [[noreturn]] void stop();

    // Calls the value at stack[base-1] with nargs values from stack[base] (this included);
    // the result replaces the callee slot and the stack top drops to just above it.
    // inlined: the callee runs as part of the running script (a constructor, a generator), so its
    // errors are reported as the script's own (see execute())
    void call(SQInteger base, SQInteger nargs, bool wantresult, bool inlined = false);
    // Calls fn(this, args...) and returns the result, for metamethods and natives.
    // Calls fn from native code; raise: whether an error no try block of the call catches goes to the
    // error handler at this level (metamethods and library callbacks do not, call() and acall() do).
    SQObjectPtr callvalue(const SQObject &fn, const SQObject &self, const SQObject *args, SQInteger nargs,
                          bool raise = false);

    bool getslot(const SQObject &self, const SQObject &key, SQObjectPtr &out, bool raw, bool throwmissing);
    bool getfallback(const SQObject &self, const SQObject &key, SQObjectPtr &out);
    bool getthroughdelegates(const SQObject &self, const SQObject &key, SQObjectPtr &out, bool throwmissing);
    bool get(const SQObject &self, const SQObject &key, SQObjectPtr &out, bool raw, bool throwmissing = true);
    void set(const SQObject &self, const SQObject &key, const SQObject &val, bool raw);
    bool tryset(const SQObject &self, const SQObject &key, const SQObject &val, bool raw);
    const SQObject &rootof(const SQClosure *c) const;
    void getvar(const SQClosure *c, const SQObject &self, const SQObject &key, SQObjectPtr &out);
    void setvar(const SQObject &self, const SQObject &key, const SQObject &val);
    void newslot(const SQObject &self, const SQObject &key, const SQObject &val, bool isstatic, bool raw);
    SQObjectPtr deleteslot(const SQObject &self, const SQObject &key, bool raw);
    SQObjectPtr arith(int op, const SQObject &a, const SQObject &b);
    SQInteger compare(const SQObject &a, const SQObject &b);
    bool equal(const SQObject &a, const SQObject &b);
    SQObjectPtr tostring(const SQObject &o);
    SQObjectPtr typeof_(const SQObject &o);
    SQObjectPtr clone(const SQObject &o);
    bool getdelegated(const SQObject &self, const SQObject &key, SQObjectPtr &out);
    bool metamethod(const SQObject &self, SQMetaMethod mt, SQObjectPtr &fn);
    // Advances an iteration; returns false when done.
    bool foreachnext(SQObjectPtr &container, SQObjectPtr &iter, SQObjectPtr &key, SQObjectPtr &val);
    bool foreachstep(SQObjectPtr &container, SQObjectPtr &iter, SQObjectPtr &key, SQObjectPtr &val);
    bool foreachslots(SQInteger s);
    // Scripts resume generators in their own interpreter loop (so a generator may suspend the thread);
    // root: the generator's yield or return leaves execute() instead.
    void entergenerator(SQGenerator *g, bool root);
    SQObjectPtr resumegenerator(SQGenerator *g);
    void closeouters(SQInteger fromslot);
    SQOuter *findouter(SQInteger slot);
    void callerrorhandler(const SQObject &err, SQObjectPtr *failure = nullptr);
    SQInteger currentline(const SQCallInfo &ci) const;

    void execute(SQInteger rootframe, bool inlined = false);
    void run(SQInteger rootframe);
    bool unwind(SQException &e, SQInteger rootframe);
    bool hooked() const { return hookon; }
    // Sets the debug hook: a script handler or a native one, never both (null and nullptr: none).
    void sethook(const SQObject &fn, SQDEBUGHOOK native) {
        debughook = fn;
        nativehook = native;
        hookon = fn._type != OT_NULL || native;
    }
    void linehook(const SQInstruction *ip);
    // Tells the debug hook about event 'l', 'c' or 'r' at a line of the innermost (script) frame.
    void hook(SQInteger type, SQInteger line);
    void spend() {
        if (budget == 0) stop();
        if (budget > 0) budget--;
    }
    // Work done inside natives (bytes, elements) costs a step per kWorkPerStep units; the script stops at
    // its next step once the budget is spent.
    static constexpr SQInteger kWorkPerStep = 64;
    void charge(SQInteger work) {
        if (budget > 0) budget = work / kWorkPerStep >= budget ? 0 : budget - work / kWorkPerStep;
    }
    bool inhook = false;

  private:
    SQObjectPtr debughook;
    SQDEBUGHOOK nativehook = nullptr;
    bool hookon = false; // either is set: read after every call out of the interpreter loop
    SQTable *plaindelegate(SQObjectType t, const SQObject &key) const;
    // A binary operator on operands the interpreter's fast path does not handle.
    SQObjectPtr binopslow(int op, const SQObject &a, const SQObject &b);
    void enterclosure(SQInteger base, SQInteger nargs, SQClosure *c, SQInteger target, bool wantresult,
                      bool root);
    bool enterconstructor(SQInteger base, SQInteger nargs);
    void callnative(SQInteger base, SQInteger nargs, SQNativeClosure *nc, SQInteger target, bool wantresult);
    bool calldirect(const SQNativeClosure *nc, const SQObject *args, SQInteger nargs, SQObject &ret) const;
};

inline SQObjectPtr &SQOuter::ref() { return owner ? owner->stack[(size_t)slot] : value; }

SQObjectPtr sq_roottable(SQVM *v);
// Compiles source text into a function prototype; throws SQException with the formatted message.
SQObjectPtr sq_compilesource(SQVM *v, const char *src, SQInteger len, const char *sourcename, SQInteger *line,
                             SQInteger *col);
void sq_registerbaselib(SQVM *v);
// Checks the stack discipline and operands of a prototype tree; raises on any fault.
void sq_verifyproto(SQVM *v, SQFunctionProto *p);
void sq_initdelegates(SQVM *v);
