#!/usr/bin/env python3
"""Differential testing of our Squirrel engine against a reference interpreter.

Writes random programs over the language (expressions over every type, statements, functions and
closures, classes and metamethods, delegates, weak references, generators and threads, enums and
constants, errors caught and uncaught, deep recursion, natives calling back into script, errors from
deep stacks), runs each through the reference and through ours, and reports
every program whose stdout, stderr or exit status differ, minimised to the fragments that still
differ. Developer tool only: nothing in the build or the tests calls it.

  tools/sqdiff/sqdiff.py --ref PATH/TO/REFERENCE/sq --ours build/bin/sq -n 1000 [--seed S] [--out DIR]
  tools/sqdiff/sqdiff.py --ref ... --ours ... --file prog.nut     # one program, shown side by side

Comparison rules: object addresses in texts ("0x...") are masked; our exit status 1 after an uncaught
runtime error equals the reference's 0. Programs on which the reference crashes (killed by a signal)
or hangs are counted apart, not as differences: there ours keeps its own sound behaviour. So are programs
the reference compiles into broken code that ours refuses, or where it fails to grow its stack inside a
metamethod (see verdict()).
"""
import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

ADDR = re.compile(r"0x(0x)?[0-9a-fA-F]+|0x\(nil\)")


# ---------------------------------------------------------------- generator

class Gen:
    """One random program: a prelude of definitions, then fragments each guarded by try/catch."""

    INTS = ["0", "1", "-1", "2", "3", "7", "10", "-5", "255", "0x10", "017", "100000", "'a'", "2147483647"]
    FLOATS = ["0.0", "1.5", "-2.25", "0.1", "1e3", "3.0", "-0.0", "1.0/3", "0.5e-2", "(0.0/0.0)", "(1.0/0.0)"]
    STRS = ['""', '"a"', '"abc"', '"b"', '"10"', '"1.5"', '"x y"', '"A"']
    # '%' apart: the reference computes garbage or crashes for a zero or non-numeric operand
    OPS = ["+", "-", "*", "/", "==", "!=", "<", "<=", ">", ">=", "<=>", "&", "|", "^", "<<", ">>", ">>>",
           "&&", "||", "in", "instanceof"]

    def __init__(self, rnd):
        self.r = rnd
        self.depth = 0

    def pick(self, xs):
        return self.r.choice(xs)

    # values of every type, as expressions
    def scalar(self):
        k = self.r.randrange(7)
        if k == 0: return self.pick(self.INTS)
        if k == 1: return self.pick(self.FLOATS)
        if k == 2: return self.pick(self.STRS)
        if k == 3: return self.pick(["null", "true", "false"])
        if k == 4: return self.pick(["v_i", "v_f", "v_s", "v_n", "v_b"])
        if k == 5: return self.pick(["E.a", "E.c", "K", "KF", "KS"])
        return self.pick(["v_a.len()", "v_t.x", "v_o.f", "v_o.g", "P.s"])

    CONTAINERS = ["v_a", "v_t", "v_o", "v_p", "P", "[1, 2, 3]", "{x = 1}", "[]", "{}", "v_d", "v_w",
                  "v_gen", "v_fn", "v_cl", "\"abc\"", "v_e", "v_arr2"]
    ORDER = ["<", "<=", ">", ">=", "<=>"]

    def container(self):
        return self.pick(self.CONTAINERS)

    def condition(self):
        """A ternary's condition, never a bare local: the reference fuses a comparison pending as the left
        operand with a following local's test (it tests the comparison and reads a stale slot)."""
        c = self.value()
        return "!!" + c if re.fullmatch(r"v_\w+|this", c) else c

    def value(self):
        self.depth += 1
        try:
            if self.depth > 3:
                return self.scalar()
            k = self.r.randrange(12)
            if k < 4: return self.scalar()
            if k < 6:
                a, op, b = self.value(), self.pick(self.OPS), self.value()
                if op in self.ORDER and self.maybecontainer(a) and self.maybecontainer(b):
                    op = "==" # two containers order by address: nothing to compare
                return "(%s %s %s)" % (a, op, b)
            if k == 6: return "%s(%s)" % (self.pick(["-", "!", "~", "typeof ", "clone "]), self.value())
            if k == 7: return self.container()
            if k == 8: return "(%s ? %s : %s)" % (self.condition(), self.value(), self.value())
            if k == 9: return "%s[%s]" % (self.container(), self.value())
            if k == 10: return self.call() if self.r.randrange(4) else "(%s %% %s)" % (
                self.pick(self.INTS + self.FLOATS), self.pick(["3", "-7", "2.5", "K", "KF"]))
            return "(%s %s %s)" % (self.scalar(), self.pick(["==", "<", "<=>", "in", "+", "-", "*"]), self.container())
        finally:
            self.depth -= 1

    def maybecontainer(self, e):
        return e in self.CONTAINERS or e.startswith("(") and any(c in e for c in self.CONTAINERS)

    def call(self):
        return self.pick([
            "f_add(%s, %s)" % (self.scalar(), self.scalar()),
            "f_def(%s)" % self.scalar(),
            "f_def()",
            "f_var(%s, %s)" % (self.scalar(), self.scalar()),
            "f_var()",
            "v_o.m(%s)" % self.scalar(),
            "v_p.m(%s)" % self.scalar(),
            "v_fn(%s)" % self.scalar(),
            "v_cl()",
            "f_add(%s)" % self.scalar(),
            "v_bound()",
            "f_rec(%d)" % self.r.randrange(6),
            "v_o.tostring()",
            "(%s).tostring()" % self.scalar(),
            "(%s).tointeger()" % self.pick(self.INTS + self.FLOATS),
            "(%s).tofloat()" % self.pick(self.INTS + self.FLOATS),
            "typeof (%s)" % self.value(),
        ])

    def lvalue(self, slots=False):
        """An assignable place; slots: one '<-' and delete accept (no plain local)."""
        places = ["v_t.x", "v_t.y", "v_o.f", "v_o.g", "v_o.m", "v_a[0]", "v_a[5]", "v_t[%s]" % self.scalar(),
                  "P.s", "P.newone", "v_d.z", "v_w.x", "::gg", "v_p.f", "v_e.x", "v_e.q"]
        return self.pick(places if slots else places + ["v_i", "v_f", "v_s", "v_n", "v_b"])

    # one fragment of statements
    def fragment(self):
        k = self.r.randrange(40)
        if k >= 34: return self.deep()
        if k >= 30: k = 21
        elif k >= 22: return self.wide()
        v = self.value
        if k == 0: return "print(%s);" % self.show(v())
        if k == 1: return "%s = %s; print(%s);" % ((lv := self.lvalue()), v(), self.show(lv))
        if k == 2: return "%s <- %s; print(%s);" % ((lv := self.lvalue(True)), v(), self.show(lv))
        if k == 3: return "%s %s= %s; print(%s);" % ((lv := self.lvalue()), self.pick("+-*/"), v(), self.show(lv))
        if k == 4: return "local q = %s; q%s; print(%s);" % (v(), self.pick(["++", "--"]), self.show("q"))
        if k == 5: return "if (%s) print(\"then\"); else print(\"else\");" % v()
        if k == 6: return "local n = 0; while (n < %d) { n++; if (%s) break; } print(n);" % (self.r.randrange(5), v())
        if k == 7: return "foreach (k, x in %s) print(k + \"=\" + %s + \" \");" % (
            self.pick(["v_a", "[1, null, 2.5]", "\"ab\"", "v_gen2()", "v_arr2", "{x = 1}"]), self.show("x"))
        if k == 8: return "switch (%s) { case 1: print(\"one\"); break; case \"a\": print(\"a\"); case null: print(\"null\"); break; default: print(\"def\"); }" % v()
        if k == 9: return "delete %s; print(\"deleted\");" % self.lvalue(True)
        if k == 10: return "print(%s in %s);" % (self.scalar(), self.container())
        if k == 11: return "throw %s;" % v()
        if k == 12: return "local th = newthread(function(a) { local z = suspend(a + 1); return z * 2; }); print(th.call(%s)); print(th.getstatus()); print(th.wakeup(%s)); print(th.getstatus());" % (self.pick(self.INTS), self.pick(self.INTS))
        if k == 13: return "local g = v_gen2(); print(resume g); print(resume g); print(g.getstatus());"
        if k == 14: return "print(%s <=> %s);" % (self.scalar(), self.scalar())
        if k == 15: return "local arr = [%s, %s, %s]; arr.sort(); foreach (x in arr) print(%s);" % (
            self.scalar(), self.scalar(), self.scalar(), self.show("x"))
        if k == 16: return "print(%s);" % self.show(self.call())
        if k == 17: return "local c = clone %s; print(typeof c);" % self.container()
        if k == 18: return "v_d.setdelegate(%s); print(%s);" % (self.pick(["v_t", "{}", "null", "{x = 9}"]), self.show(self.pick(["v_d.x", "v_d.y", "\"x\" in v_d", "v_d.rawin(\"x\")"])))
        if k == 19: return "print(%s instanceof %s);" % (self.container(), self.pick(["C", "P", "v_o"]))
        if k == 20: return "local w = %s.weakref(); print(typeof w + \" \" + typeof w.ref());" % self.container()
        if k == 21: return self.pick(self.EXTRA)
        return "print(::gg);"

    # templates over the areas where a narrow generator proves little: classes and metamethods,
    # generators and threads, delegates, weak references, errors through calls, closures, bindenv
    def wide(self):
        s, v, i = self.scalar, self.value, lambda: self.pick(self.INTS)
        sh = self.show
        t = [
            # metamethods with operands of every type
            # ('%' only where _modulo is defined and cannot fail: the reference's '%' on other values, or
            # when _modulo fails, yields garbage)
            lambda: (lambda mm: "class Mm { v = 0; constructor(x) { v = x } function %s(o) { return %s } function _tostring() { return \"Mm\" + v } } local m = Mm(%s); print(%s);" % (
                mm, self.pick(["o", "Mm(v)", "null", "typeof o"] + ([] if mm == "_modulo" else ["v + o", "v * 2"])), s(),
                sh("m %s %s" % ("%" if mm == "_modulo" else self.pick(["+", "-", "*", "/"]), s()))))(
                self.pick(["_add", "_sub", "_mul", "_div", "_modulo"])),
            lambda: "class Mu { function _unm() { return %s } function _typeof() { return %s } } print(%s); print(typeof Mu());" % (s(), s(), sh("-Mu()")),
            lambda: "class Mc { k = 0; constructor(x) { k = x } function _cmp(o) { return %s } } local a = [Mc(3), Mc(1), Mc(2)]; print(Mc(1) < Mc(2)); print(Mc(1) <=> Mc(%s)); a.sort(); foreach (x in a) print(x.k);" % (
                self.pick(["k <=> o.k", "o.k - k", "k > o.k ? 1 : -1", "\"x\"", "null", "1.5", "0"]), i()),
            lambda: "class Mg { t = null; constructor() { t = {} } function _get(k) { return %s } function _set(k, x) { %s } } local g = Mg(); print(%s); g.q = %s; print(%s);" % (
                self.pick(["k + \"!\"", "throw \"noget\"", "null", "t[k]", "::gg"]), self.pick(["t[k] <- x", "throw \"noset\"", "return x"]),
                sh("g.zz"), s(), sh("g.q")),
            lambda: "class Mn { function _nexti(p) { return p == null ? %s : (p < %d ? p + 1 : null) } function _get(k) { return k * 2 } } foreach (k, x in Mn()) print(k + \":\" + x + \" \");" % (
                self.pick(["0", "1", "-1", "'a'", "\"s\"", "null", "1.5"]), self.r.randrange(-1, 4)),
            lambda: "local ud = {function _call(self, a, b = 5) { return %s }}; local o = {}.setdelegate(ud); print(%s);" % (
                self.pick(["a + b", "typeof self", "this == o", "vargv.len()"]), sh("o(%s)" % s())),
            lambda: "class Base { function m() { return \"B\" } static st = %s } class Der extends Base { function m() { return \"D\" + base.m() } } local d = Der(); print(d.m() + Der.st + (d instanceof Base) + (Der.getbase() == Base) + typeof d.getclass());" % s(),
            lambda: "class Cl { x = %s; function _cloned(src) { x = %s } } local a = Cl(); local b = clone a; print(%s);" % (s(), s(), sh("b.x")),
            lambda: "class Nm { function _newmember(k, x, attr, st) { print(\"nm \" + k + \" \" + st + \" \"); rawset(k, x) } } Nm.q <- %s; print(%s);" % (s(), sh("Nm.q")),
            lambda: "class Ih { function _inherited(attr) { print(\"inh \" + typeof attr) } } class Ih2 extends Ih </ a = %s /> {} print(Ih2.getattributes(null).a);" % s(),
            lambda: "class St { static n = %s; function get() { return n } } St.n = %s; print(%s); St().get(); St.n <- 1;" % (s(), s(), sh("St().get()")),
            lambda: "class Ro { a = 1 } local r = Ro(); print(r.rawget(\"a\")); r.rawset(\"a\", %s); print(r.rawin(\"b\")); r.rawset(\"b\", 1);" % s(),
            # generators and threads
            lambda: "local th = newthread(function() { local g = (function() { local w = suspend(%s); yield w; yield suspend(%s); })(); local r = []; foreach (x in g) r.append(x); return r.len(); }); print(%s); print(%s); print(%s); print(th.getstatus());" % (
                s(), s(), sh("th.call()"), sh("th.wakeup(%s)" % s()), sh("th.wakeup(%s)" % s())),
            lambda: "function gx(n) { for (local i = 0; i < n; i++) { if (i == %s) throw \"gx\" + i; yield i } return %s } local g = gx(%s); try { foreach (x in g) print(x); } catch (e) { print(\"c:\" + e); } print(g.getstatus()); print(%s);" % (
                i(), s(), self.r.randrange(5), sh("resume g")),
            lambda: "local g; function self_() { yield %s; yield resume g; } g = self_(); print(resume g); print(resume g);" % s(),
            lambda: "function gs() { local z = yield %s; yield z; } local g = gs(); print(%s); print(%s); print(g.getstatus());" % (s(), sh("resume g"), sh("resume g")),
            lambda: "local th = newthread(function(a) { local g = (function() { yield suspend(a) })(); return %s; }); print(th.call(%s)); print(%s); print(th.getstatus()); print(%s);" % (
                self.pick(["resume g", "(resume g) + 1", "g.getstatus()"]), s(), sh("th.wakeup(%s)" % s()), sh("th.wakeup()")),
            lambda: "local th = newthread(function() { class Sc { v = 0; constructor() { v = suspend(%s) } } return Sc().v; }); print(th.call()); print(%s);" % (s(), sh("th.wakeup(%s)" % s())),
            lambda: "local th = newthread(function() { try { suspend(1); throw %s } catch (e) { return \"got \" + e } }); th.call(); print(%s);" % (s(), sh(self.pick(["th.wakeup()", "th.wakeupthrow(%s)" % s(), "th.wakeupthrow(%s, false)" % s()]))),
            lambda: "local th = newthread(%s); print(th.getstatus()); print(%s);" % (self.pick(["f_add", "f_var", "v_fn", "function() { return suspend() }"]), sh(self.pick(["th.call(%s)" % s(), "th.call(%s, %s)" % (s(), s()), "th.wakeup()", "th.call()"]))),
            # delegates and weak references
            lambda: "local base = {p = %s, function _get(k) { return \"d:\" + k }}; local t = {q = 1}.setdelegate(base); print(%s); print(%s); print(t.getdelegate() == base); print(t.rawin(\"p\"));" % (
                s(), sh("t.p"), sh(self.pick(["t.none", "t.rawget(\"q\")", "\"p\" in t", "t.len()"]))),
            lambda: "local a = {x = %s}; local b = {}.setdelegate(a); local c = {}.setdelegate(b); print(%s); a.x = %s; print(%s); delete a.x; print(%s);" % (s(), sh("c.x"), s(), sh("c.x"), sh("c.x")),
            # (not what a weak reference reads after its target's last reference is dropped: the reference
            # keeps the target alive in the dead stack slot of the weakref() call)
            lambda: "local o = %s; local w = o.weakref(); print(typeof w); print(%s); print(w.ref() == o);" % (
                self.pick(["{}", "[]", "C(1)", "function() {}", "v_gen2()", "1", "\"s\"", "null", "1.5", "true"]), sh("w.ref()")),
            # (a weak reference to a temporary: the reference keeps its target alive in a dead stack slot)
            lambda: "local t = {}, keep = [%s]; t.w <- keep.weakref(); print(typeof t.w); t.k <- v_t.weakref(); print(%s); print(t.k == v_t);" % (s(), sh("t.k.x")),
            # weak references to a held target read through bare names, array callbacks, delete and remove
            lambda: "local o = {x = %s}; ::gw <- o.weakref(); local a = [o.weakref(), %s], t = {k = o.weakref()}; print(typeof gw); print(%s); print(%s);" % (
                s(), s(), sh(self.pick(["a.map(@(v) typeof v)[0]", "a.reduce(@(p, q) typeof p)", "a.find(o)", "typeof a.filter(@(i, v) true)[0]",
                                        "typeof a.remove(0)", "typeof a.pop()", "typeof a.top()", "a.apply(@(v) typeof v) == null ? typeof a[0] : 0"])),
                sh(self.pick(["typeof (delete t.k)", "typeof t.rawdelete(\"k\")", "typeof t.k", "(function() { return typeof gw })()"]))),
            # functions given to classes after the fact: a derived class binds a copy to its base
            lambda: "class Bb { function g() { return \"Bb\" } } class Db extends Bb { x = 0 } class Nb {} local f = function() { return %s }; %s <- f; print(%s); print(%s);" % (
                self.pick(["base == Bb", "typeof base", "base == null ? 1 : base.g()"]), self.pick(["Db.h", "Nb.h", "Db.x", "Db._tostring", "Db.constructor"]),
                sh(self.pick(["Db.rawin(\"h\") ? Db.h == f : 0", "Nb.rawin(\"h\") ? Nb.h == f : 0", "f()"])),
                sh(self.pick(["Db().h()", "Nb().h()", "Db().x()", "Db().tostring()", "(Db(), 1)"]))),
            # errors through calls
            lambda: "function e1(x) { if (x) throw %s; return 1 } function e2() { local l = 2; return e1(%s) + 1 } try { print(e2()); } catch (e) { print(\"caught \" + e); }" % (s(), s()),
            lambda: "try { [%s].%s; } catch (e) { print(e); }" % (s(), self.pick(["top()", "pop()", "remove(%s)" % i(), "insert(%s, 1)" % i(), "slice(%s, %s)" % (i(), i()), "resize(%s)" % i(), "reduce(f_add)", "sort(@(a, b) a)", "map(@(x) x + 1).len()", "find(%s)" % s()])),
            lambda: "local r = f_add.pcall(this, %s, %s); print(%s); local q = %s.acall([this, %s]); print(q);" % (s(), s(), sh("r"), self.pick(["f_def", "f_var", "v_fn"]), s()),
            lambda: "seterrorhandler(function(e) { print(\"handler \" + e) }); try { (function() { throw %s })(); } catch (e) { print(\"caught\"); } local f = function() { throw \"viacall\" }; f.call(this);" % s(),
            lambda: "function rethrow() { try { throw %s } catch (e) { throw [e] } } try { rethrow() } catch (e) { print(typeof e + e.len()); }" % s(),
            # closures and bindenv
            lambda: "local env = {v = %s}; local f = (function() { return v }).bindenv(env); local g = f.bindenv({v = %s}); print(%s); print(%s);" % (s(), s(), sh("f()"), sh("g()")),
            lambda: "class Be { v = %s; function get() { return v } } local b = Be(); local f = b.get.bindenv(Be()); print(%s); local h = b.get; print(%s);" % (s(), sh("f()"), sh("h()")),
            lambda: "local x = %s; local f = function() { return x }; x = %s; print(%s); local fs = []; foreach (v in [1, 2]) fs.append(@() v + x); print(fs[0]() + fs[1]());" % (s(), s(), sh("f()")),
            lambda: "local f = @(a, b = %s, ...) a + b + vargv.len(); print(%s); print(f.getinfos().parameters.len());" % (s(), sh("f(%s)" % ", ".join(s() for _ in range(self.r.randrange(1, 4))))),
            lambda: "local cnt = 0; local inc = function() { cnt += %s; return cnt }; inc(); print(inc()); print(cnt);" % i(),
            # names this lacks: read from the closure's root table, assigned through this, its delegates
            # and _set before the current root; this[k], (this)[k] and (this).k as this.k
            # table, class and instance iteration order: the reference's node layout
            lambda: "local t = {%s}; %s; local s = \"\"; foreach (k, x in %s) s += k + \" \"; print(s);" % (
                ", ".join("%s = %d" % (self.TKEY(), n) for n in range(self.r.randrange(0, 9))),
                "; ".join(self.pick(["t[\"%s\"] <- 1" % self.TKEY(), "t.rawdelete(\"%s\")" % self.TKEY(), "if (\"%s\" in t) delete t[\"%s\"]" % ((self.TKEY(),) * 2),
                                     "t = clone t", "t.clear()", "t[%s] <- t.len()" % self.pick(self.INTS + self.FLOATS + ["true", "false"])])
                          for _ in range(self.r.randrange(1, 14))),
                self.pick(["t", "t", "C", "P", "v_o", "v_p", "clone t"])),
            lambda: "::g1 <- %s; local th = %s; local f = function() { %s; return %s }; print(%s); print(::g1);" % (
                s(), self.THISES(), self.pick(["g1 = %s" % s(), "g1 += %s" % s(), "g1++", "zz = 1", "x = %s" % s(), "x++", "g1 <- 2"]),
                self.pick(["g1", "x", "zz", "this.g1", "print == ::print"]), sh("f.call(th)")),
            lambda: "::g1 <- %s; local th = %s; local f = function(k) { return %s }; print(%s);" % (
                s(), self.THISES(), self.pick(["this[k]", "(this)[k]", "this[k]++", "this[k] = %s" % s(), "this[k] += %s" % s(),
                                               "(this).g1", "this[k][0]", "this[k]()", "delete this[k]", "this[k] <- 1"]),
                sh("f.call(th, %s)" % self.pick(["\"g1\"", "\"print\"", "\"zz\"", "\"x\"", "0", "\"len\""]))),
            lambda: "::g1 <- %s; local keep = {g1 = %s}; local nr = {print = print, g1 = %s}; local f = function() { return ::g1 }; local b = function() { return g1 }; local old = setroottable(nr); try { %s; print(%s); print(%s); print(%s); } catch (e) { print(e) } setroottable(old);" % (
                s(), s(), s(), self.pick(["f.setroot(keep)", "f.setroot({g1 = 5})", "b.setroot(keep)", "f = f.bindenv({})", "g1 = 7", "::g1 = 8"]),
                sh("f()"), sh("b.call({})"), sh(self.pick(["f.getroot() == old", "f.getroot() == keep", "compilestring(\"return ::g1\")()", "(function() { return ::g1 })()"]))),
        ]
        return self.pick(t)()

    # deep stacks: recursion tens of thousands of frames deep, natives calling back into script (nested, up to
    # and past the native nesting limit), errors raised far down a stack (the report's frames and locals).
    # Never runaway recursion: the reference grows until memory runs out and then crashes.
    def deep(self):
        s, sh, i = self.scalar, self.show, lambda: self.pick(self.INTS)
        n = lambda: self.pick(["0", "10", "100", "1000", "30000", "100000", "250000"])
        nat = lambda: self.r.randrange(0, 60)  # native nesting: the limit is at 49 levels
        t = [
            # (a number at the bottom: a string would make the sum quadratic string building)
            lambda: "function dr(n) { return n == 0 ? %s : 1 + dr(n - 1) } print(%s);" % (self.pick(self.INTS + self.FLOATS), sh("dr(%s)" % n())),
            lambda: "function dt(n, acc) { if (n == 0) return acc; return dt(n - 1, acc + %s) } print(%s);" % (i(), sh("dt(%s, 0)" % n())),
            lambda: "function ev(n) { return n == 0 ? true : od(n - 1) } function od(n) { return n == 0 ? false : ev(n - 1) } print(ev(%s));" % n(),
            lambda: "class Rc { d = %s; function down(n) { return n == 0 ? d : down(n - 1) + 1 } } print(%s);" % (i(), sh("Rc().down(%s)" % n())),
            lambda: "class Rk { k = 0; constructor(n) { k = n == 0 ? 0 : Rk(n - 1).k + 1 } } print(Rk(%s).k);" % n(),
            lambda: "function dc(n) { local here = n; if (n == 0) throw %s; return dc(n - 1) } try { dc(%s) } catch (e) { print(\"caught \" + e) }" % (s(), n()),
            lambda: "function dtry(n) { try { if (n == 0) throw \"bottom\"; return dtry(n - 1) + 1 } catch (e) { if (n %% %d == 0) throw e + n; return -1 } } print(%s);" % (self.r.randrange(1, 6), sh("dtry(%s)" % self.pick(["0", "5", "100", "1000"]))),
            lambda: "function dg(n) { if (n == 0) { local g = (function() { yield %s; yield 2 })(); return resume g } return dg(n - 1) } print(%s);" % (s(), sh("dg(%s)" % n())),
            # (at most 100000 open captured locals: the reference takes time quadratic in them)
            lambda: "local cnt = 0; function dcl(n) { local f = function() { cnt++; return n }; return n == 0 ? f() : dcl(n - 1) + f() - n } print(dcl(%s) + cnt);" % self.pick(["0", "10", "1000", "30000", "100000"]),
            # natives calling back into script
            lambda: "local a = [%s, %s, %s]; a.sort(function(x, y) { local b = [y, x]; b.sort(@(p, q) p <=> q); return %s }); print(a.len() + \" \" + a[0]);" % (
                i(), i(), i(), self.pick(["x <=> y", "y <=> x", "0", "b[0] <=> b[1]", "x == y ? 0 : (x < y ? 1 : -1)"])),
            lambda: "print([1, 2, 3].map(@(x) [x].map(@(y) y * %s)[0]).reduce(@(a, b) a + b));" % i(),
            lambda: "print([1, 2, 3, 4].filter(@(i, x) %s).len());" % self.pick(["x % 2", "i > 1", "[x].map(@(y) y > 2)[0]", "x > %s" % i()]),
            lambda: "local t = 0; [1, 2, 3].apply(function(x) { t += x; return [x].map(@(y) y + t)[0] }); print(t);",
            lambda: "function viacall(n) { return n == 0 ? %s : viacall.%s } print(%s);" % (
                s(), self.pick(["call(this, n - 1)", "acall([this, n - 1])", "pcall(this, n - 1)"]), sh("viacall(%d)" % nat())),
            # (recursing from the comparator's first call only: sort calls it more than once)
            lambda: "function viasort(n) { if (n == 0) return 0; local r = null; [1, 2].sort(function(a, b) { if (r == null) r = viasort(n - 1) + 1; return 0 }); return r } print(viasort(%d));" % nat(),
            lambda: "function viamap(n) { return n == 0 ? 0 : [n].map(@(x) viamap(x - 1) + 1)[0] } print(viamap(%d));" % nat(),
            lambda: "function viatostr(n) { return n == 0 ? \"\" : {}.setdelegate({ _tostring = @() viatostr(n - 1) + \"<\" }).tostring() } print(viatostr(%d));" % nat(),
            lambda: "function viacmp(n) { local d = { _cmp = function(o) { return n == 0 ? 0 : viacmp(n - 1) } }; return {}.setdelegate(d) <=> {}.setdelegate(d) } print(viacmp(%d));" % self.r.randrange(0, 110),
            lambda: "local d = 0; function cb(n) { d++; if (n == 0) throw \"cbtop\"; return [n].map(@(x) cb(x - 1))[0] } try { cb(%d) } catch (e) { print(e + \" \" + d) }" % nat(),
            lambda: "function viathread(n) { return n == 0 ? %s : newthread(viathread).call(n - 1) } print(%s);" % (s(), sh("viathread(%d)" % self.r.randrange(0, 20))),
            # errors raised far down a stack, locals on every frame
            lambda: "function er(n) { local lv = n * %s; if (n == 0) %s; return er(n - 1) } er(%d);" % (
                i(), self.pick(["throw \"deeperr\"", "return null.x", "return lv + {}", "return [][n]", "throw lv"]), self.pick([3, 8, 9, 10, 11, 20, 100, 1000])),
            lambda: "function en(n) { local lv = n; if (n == 0) throw \"viaN\" + lv; return %s } en(%d);" % (
                self.pick(["en.call(this, n - 1)", "[n].map(@(x) en(x - 1))[0]", "en.acall([this, n - 1])", "en.pcall(this, n - 1)",
                           "[n, 1].sort(@(a, b) en(n - 1))"]), self.r.randrange(0, 12)),
            lambda: "class Ed { lv = %s; function go(n) { local mine = n; if (n == 0) throw \"inmethod\"; return go(n - 1) } } Ed().go(%d);" % (s(), self.pick([2, 9, 10, 50])),
            lambda: "function eg(n) { local gl = n; if (n == 0) { local g = (function() { local inner = %s; yield 1; throw \"ingen\" })(); resume g; resume g } return eg(n - 1) } eg(%d);" % (s(), self.pick([1, 8, 12])),
            lambda: "local th = newthread(function(n) { local tl = n; local tr; tr = function(k) { if (k == 0) throw \"inthread\"; return tr(k - 1) }; return tr(n) }); print(th.call(%d));" % self.pick([0, 5, 12]),
        ]
        return self.pick(t)()

    def TKEY(self):
        return self.pick(["a", "b", "k1", "k2", "name", "x", "y", "zz", "_t", "long_key_name_%d" % self.r.randrange(40)])

    def THISES(self):
        return self.pick(["{}", "{g1 = 3}", "{}.setdelegate({g1 = 4})", "{}.setdelegate({function _set(k, v) { print(\"set \" + k) }})",
                          "{}.setdelegate({function _set(k, v) { throw null }, function _get(k) { return \"got \" + k }})",
                          "v_o", "C", "[1]", "5", "\"s\"", "null", "v_fn", "getroottable()"])

    # fixed fragments over classes, metamethods, closures, generators, threads and numbers
    EXTRA = [
        "print(v_o + 1); print(v_o + v_o); print(v_o <=> C(4)); print(v_o < C(9)); print(v_o == C(4));",
        "print(-v_o);",
        "print(v_p(3)); print(typeof v_p); print(v_p.m(1));",
        "print(v_o.dyn); v_o.dyn = 9; print(v_o.f); print(v_o.nothere);",
        "local c = clone v_o; c.f = 99; print(v_o.f + \" \" + c.f);",
        "print(v_o instanceof C); print(v_p instanceof C); print(C instanceof C); print(v_o instanceof P);",
        "class D extends P { k = 3; constructor() { base.constructor(7); } function m(a) { return \"D\" + base.m(a) } } local d = D(); print(d.m(1) + d.f + d.k);",
        "class S { static n = 0; constructor() { S.n++ } } try { S(); } catch (e) { print(e); } print(S.n);",
        "C.extra <- function() { return \"extra\" + f }; print(v_o.extra());",
        "C.fld <- 1;",
        "v_o.newfield <- 1;",
        "print(C.s); print(v_o.s); print(P.s); print(C.f);",
        "local fns = []; for (local i = 0; i < 3; i++) fns.append(function() { return i }); foreach (f in fns) print(f());",
        "local fns = []; foreach (i, x in [5, 6]) fns.append(@() x * i); foreach (f in fns) print(f());",
        "print(v_cl() + v_cl()); print(v_bound());",
        "local g = v_gen2(); foreach (x in g) print(x); print(g.getstatus()); print(resume g);",
        "function gg2() { local i = 0; while (true) { yield i++; if (i > 2) return \"end\" } } local g = gg2(); for (local j = 0; j < 5; j++) print(resume g);",
        "function gerr() { yield 1; throw \"generr\" } local g = gerr(); print(resume g); print(resume g);",
        "local th = newthread(function() { throw \"therr\" }); print(th.call());",
        "local th = newthread(function(a) { while (true) a = suspend(a * 2); }); print(th.call(1)); print(th.wakeup(5)); print(th.wakeup()); print(th.getstatus());",
        "local th = newthread(function() { suspend(1); return 2 }); th.call(); print(th.wakeupthrow(\"wt\"));",
        "print(9223372036854775807 + 1); print(-9223372036854775807 - 1); print(1 << 63); print(1 << 64); print(-1 >> 1); print(-1 >>> 60); print(5 >> -1);",
        "print(1.0 / 3); print(2.0 / 3 * 3); print(1e38 * 10); print(-1e38 * 10); print(100000000.0); print(123456789.0); print(0.000001); print(1.5e-7);",
        "print(1 / 2); print(-7 / 2); print(-7 % 3); print(7 % -3); print(7.5 % 2); print(-7.5 % 2);",
        "print(\"\" + 1.0 + \" \" + 3.0 / 2 + \" \" + 16777217.0 + \" \" + (0.1 + 0.2));",
        "print(f_def(1, 2, 3));",
        "print(f_add.call(this, 1, 2)); print(f_add.acall([this, 3, 4])); print(f_var.pcall(this, 1));",
        "print(getstackinfos(0).func); print(getstackinfos(1).func); print(getstackinfos(1).line);",
        "function deep(n) { local here = n * 2; if (n == 0) throw \"deep\"; return deep(n - 1) + 1 } deep(2);",
        "function tailenv() { local env = {v = 1}; local f = function() { return v }.bindenv(env); return f() } print(tailenv());",
        "switch (v_i) { case 7: print(\"seven\"); case 8: print(\"eight\"); break; default: print(\"other\") }",
        "local r = \"\"; for (local i = 0; i < 10; i++) { if (i % 2) continue; if (i > 6) break; r += i; } print(r);",
        "local n = 0; do { n++ } while (n < 3); print(n);",
        "try { throw {msg = \"tbl\"} } catch (e) { print(typeof e + e.msg) }",
        "try { try { throw 1 } catch (e) { throw e + 1 } } catch (e) { print(e) }",
        "print(typeof E); print(E.b + K);",
        "local t = {}; t[1] <- \"one\"; t[1.0] <- \"onef\"; t[\"1\"] <- \"ones\"; print(t[1] + t[1.0] + t[\"1\"] + t.len());",
        "local a = [3, 1, 2]; a.sort(@(x, y) y <=> x); print(a[0]); a.sort(@(x, y) \"no\");",
        "local a = [[2], [1]]; a.sort(@(x, y) x[0] <=> y[0]); print(a[0][0]);",
        "print(v_e.x); v_e.q <- 5; delete v_e.q; print(\"q\" in v_e);",
        "print(v_w.y + v_w.other + v_w.x); print(\"y\" in v_w);",
        "local x = 5; local function inner() { x++; return x } print(inner() + inner() + x);",
        "print(::gg); ::gg = \"changed\"; print(gg); gg <- \"slot\"; print(::gg);",
        "local s = \"\"; foreach (i, c in \"hey\") s += i + \":\" + c + \" \"; print(s);",
        "print([1, 2] + \"\"); print(\"\" + null); print(\"\" + true + false);",
        "print(typeof print); print(typeof v_gen); print(typeof C); print(typeof v_o); print(typeof v_t.weakref()); print(typeof newthread(f_add));",
        "print(f_add(1)); ",
        "print(f_add(1, 2, 3));",
        "print(v_fn(1, 2));",
        "print(resume v_fn);",
        "print(vargv.len());",
        "local v = (v_i = 3, v_i + 1); print(v + v_i);",
        "local q = 1; q = q++ + ++q; print(q);",
        "print('a' + 'b'); print(\"\\x41\\t|\\\"\" + @\"ver\"\"b\"); print(\"\\u00e9\".len());",
        "local o = {function _tostring() { return 5 }}.setdelegate({function _tostring() { return 7 }}); print(\"\" + o);",
        "class N { function _nexti(i) { return i == null ? 0 : i < 2 ? i + 1 : null } function _get(i) { return i * 10 } } foreach (k, v in N()) print(k + \"=\" + v + \" \");",
        "class W { function _cloned(o) { print(\"cloned\") } } local w = clone W(); print(typeof w);",
        "class B0 { function _inherited(a) { print(\"inherited\") } } class B1 extends B0 {} print(B1 == B0);",
        "class M { </ tag = 1 /> x = 2 } print(M.getattributes(\"x\").tag);",
        "local a = [1, 2, 3]; print(a[-1]);",
        "local t = {}; t[null] <- 1;",
        "print(1 instanceof 5);",
        "delete ::gg; print(::gg);",
        "local f = function() { return this.x }; print(f.call({x = 7})); print(f.bindenv({x = 8})());",
        "function throwsnull() { throw null } throwsnull();",
        "function badmeta() { return v_o + \"s\" } badmeta();",
        "local g = (function() { local hidden = 1; yield hidden; throw \"inside gen\" })(); resume g; resume g;",
        "[1, 2].map(function(x) { local mine = x; return x.nope });",
        "P(1, 2, 3);",
        "local s = 0; for (local i = 0; i < 100; i += 7) s += i; print(s);",
    ]

    # mutations that make a fragment a likely compile error (positions and messages are compared)
    def broken(self, frag):
        i = self.r.randrange(len(frag) + 1)
        k = self.r.randrange(4)
        if k == 0 and frag: return frag[:i] + frag[i + 1:]
        if k == 1: return frag[:i] + self.pick(list("(){}[];,.=+-*\"'@:?<>!~") + ["\n", "\t", "/* c */", "\n\t "]) + frag[i:]
        if k == 2: return frag[:i] + self.pick(["local", "function", "class", "if", "else", "return", "0x", "08", "1e", "1.5.5", "@\"", "\"\n",
                                                 "</", "/>", "::", "base", "static", "extends", "yield", "resume", "delete", "clone",
                                                 "typeof", "instanceof", "in", "const", "enum", "try", "catch", "switch", "case",
                                                 "default", "foreach", "while", "do", "break", "continue", "this", "null",
                                                 "constructor", "$", "#", "`", "'ab'", "''", "0b1", "1e+", "..."]) + " " + frag[i:]
        return frag[:i] + "\n/* a\nb */ " + self.pick(["}", ")", "=", "else", "case"]) + frag[i:]

    def show(self, e):
        # texts of values: all types print, addresses are masked by the comparison
        return "\"\" + (%s)" % e if self.r.randrange(3) else e

    PRELUDE = r'''
enum E { a, b = 5, c }
const K = 3
const KF = 1.5
const KS = "ks"
class C {
    f = 1; g = "g"; static s = 10
    constructor(x = 0) { f = x }
    function m(a) { return f + a }
    function _add(o) { return C(f + (o instanceof C ? o.f : o)) }
    function _cmp(o) { return f <=> (o instanceof C ? o.f : o) }
    function _tostring() { return "C(" + f + ")" }
    function _get(k) { if (k == "dyn") return "dynamic"; throw null }
    function _set(k, v) { if (k == "dyn") { f = v; return } throw null }
}
class P extends C {
    h = [1]
    function m(a) { return "P" + base.m(a) }
    function _call(self, a) { return "called " + a }
    function _typeof() { return "PType" }
}
local v_i = 7, v_f = 2.5, v_s = "str", v_n = null, v_b = true
local v_a = [1, 2.5, "x", null, [3]]
local v_arr2 = [v_a.weakref(), 4]
local v_t = {x = 1, y = "two"}
local v_o = C(4), v_p = P(2)
local v_d = {z = 1}
local v_w = {x = 5}.setdelegate({y = 6, function _get(k) { return "got " + k }})
local v_e = {x = 1, function _newslot(k, v) { print("newslot " + k) }, function _delslot(k) { print("delslot " + k) }}
v_e = {}.setdelegate(v_e)
local v_fn = function(a = 2) { return a * 2 }
local v_cl = (function() { local cnt = 0; return function() { return ++cnt } })()
local v_bound = (function() { return x }).bindenv({x = "env"})
local function f_add(a, b) { return a + b }
function f_def(a = 1, b = "d") { return a + b }
function f_var(...) { local s = "" + vargv.len(); foreach (x in vargv) s += " " + x; return s }
function f_rec(n) { return n <= 0 ? 0 : n + f_rec(n - 1) }
function v_gen2() { yield 1; yield "two"; return 3 }
local v_gen = v_gen2()
::gg <- "global"
'''

    # some fragments run inside a function, a method or a generator (error reports list their frames)
    def wrapped(self, frag):
        k = self.r.randrange(6)
        if k == 0: return "(function(p1) { local loc = p1 * 2; %s })(%s);" % (frag, self.pick(self.INTS))
        if k == 1: return "class Wr { w = 1; function run() { local me = w; %s } } Wr().run();" % frag
        if k == 2: return "local gw = (function() { local gl = 5; yield 1; %s })(); foreach (x in gw) print(x);" % frag
        if k == 3: return "(function() { local fr = [1]; foreach (el in fr) { %s } })();" % frag
        return frag

    def program(self, nfrag):
        frags = [self.fragment() for _ in range(nfrag)]
        return self.assemble(frags, self.r.randrange(4) == 0)

    @staticmethod
    def assemble(frags, uncaught):
        body = []
        for i, f in enumerate(frags):
            if uncaught and i == len(frags) - 1:
                body.append("{ %s }\nprint(\"\\n\");" % f)
            else:
                body.append("try { %s } catch (e) { print(\"E:\" + e); }\nprint(\"\\n\");" % f)
        return Gen.PRELUDE + "\n".join(body) + "\n"


# ---------------------------------------------------------------- running

def run(sq, path):
    try:
        p = subprocess.run([sq, os.path.basename(path)], cwd=os.path.dirname(path), capture_output=True, timeout=10)
    except subprocess.TimeoutExpired:
        return None
    out = ADDR.sub("0xADDR", p.stdout.decode("utf-8", "replace"))
    err = ADDR.sub("0xADDR", p.stderr.decode("utf-8", "replace"))
    return out, err, p.returncode


def verdict(ref, ours, path):
    """'same', 'differ' or 'refcrash' for one program file."""
    a = run(ref, path)
    if a is None or a[2] < 0:
        return "refcrash", a, None
    b = run(ours, path)
    if b is None:
        return "differ", a, b
    if "cannot resize stack while in  a metamethod" in a[0] + a[1]:
        # the reference cannot grow its value stack inside a metamethod; when that happens depends on its
        # own stack layout (how much it grew earlier, its functions' register counts), not on the language
        return "refstack", a, b
    if "error can't assign expression" in b[1] and a[2] != 254:
        # the reference compiles an assignment to a binary expression whose leftmost operand is no local
        # into broken code (an assertion, a wrong error or garbage at run time); ours refuses it
        return "refdefect", a, b
    # (an error handler of the script's own prints no report)
    uncaught = "AN ERROR HAS OCCURED" in b[1] or "seterrorhandler" in open(path).read()
    rc = 0 if (b[2] == 1 and uncaught) else b[2]
    return ("same" if (a[0], a[1], a[2]) == (b[0], b[1], rc) else "differ"), a, b


def minimise(ref, ours, frags, uncaught, work):
    """Drops fragments while the program still differs."""
    path = os.path.join(work, "min.nut")

    def differs(fs):
        with open(path, "w") as f:
            f.write(Gen.assemble(fs, uncaught))
        return verdict(ref, ours, path)[0] == "differ"

    i = 0
    while i < len(frags) and len(frags) > 1:
        trial = frags[:i] + frags[i + 1:]
        if differs(trial):
            frags = trial
        else:
            i += 1
    return frags


def one(args, index):
    rnd = random.Random("%d-%d" % (args.seed, index))
    g = Gen(rnd)
    nfrag = rnd.randrange(3, 12)
    frags = [g.wrapped(g.fragment()) for _ in range(nfrag)]
    uncaught = rnd.randrange(4) == 0
    if rnd.randrange(5) == 0:
        frags[-1] = g.broken(frags[-1])
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "p%d.nut" % index)
        with open(path, "w") as f:
            f.write(Gen.assemble(frags, uncaught))
        v, a, b = verdict(args.ref, args.ours, path)
        if v == "refcrash" and args.keep_crashes:
            with open(os.path.join(args.out, "crash%05d.nut" % index), "w") as f:
                f.write(Gen.assemble(frags, uncaught))
        if v != "differ":
            return index, v, None
        small = minimise(args.ref, args.ours, frags, uncaught, work)
        prog = Gen.assemble(small, uncaught)
        mpath = os.path.join(work, "m.nut")
        with open(mpath, "w") as f:
            f.write(prog)
        _, a, b = verdict(args.ref, args.ours, mpath)
        return index, v, (prog, a, b)


def report(text, a, b):
    lines = ["---- program", text, "---- reference", repr(a), "---- ours", repr(b)]
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--ref", required=True)
    ap.add_argument("--ours", required=True)
    ap.add_argument("-n", type=int, default=200, help="programs to generate")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--out", default="sqdiff-out", help="directory for the minimised differences")
    ap.add_argument("--file", help="compare one program instead of generating")
    ap.add_argument("--keep-crashes", action="store_true", help="also keep the programs the reference crashed on")
    args = ap.parse_args()
    args.ref, args.ours = os.path.abspath(args.ref), os.path.abspath(args.ours)
    if args.file:
        v, a, b = verdict(args.ref, args.ours, os.path.abspath(args.file))
        print(v)
        if v == "differ":
            print(report(open(args.file).read(), a, b))
        return 0 if v != "differ" else 1
    os.makedirs(args.out, exist_ok=True)
    counts = {"same": 0, "differ": 0, "refcrash": 0, "refdefect": 0, "refstack": 0}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for index, v, detail in pool.map(lambda i: one(args, i), range(args.n)):
            counts[v] += 1
            if detail:
                with open(os.path.join(args.out, "diff%05d.txt" % index), "w") as f:
                    f.write(report(*detail))
    print("programs %d: same %d, differ %d, reference crashed or hung %d, reference compiler defect %d, "
          "reference stack full in a metamethod %d" %
          (args.n, counts["same"], counts["differ"], counts["refcrash"], counts["refdefect"], counts["refstack"]))
    return 1 if counts["differ"] else 0


if __name__ == "__main__":
    sys.exit(main())
