#!/usr/bin/env python3
"""Differential testing of the built-in and standard library functions against a reference `sq`.

  stdlib_gen.py run --ref REF --ours OURS FILE...           compare the two on given scripts (.nut) and
                                                            expression lists (.exprs, see wrap)
  stdlib_gen.py fuzz --ref REF --ours OURS [--count N] [--seed S] [--keep DIR]
                                                            generate N random programs of stdlib calls
                                                            with random arguments and compare
  stdlib_gen.py gen [--seed S]                              print one generated program
  stdlib_gen.py wrap < EXPRS                                print a program that shows each expression
                                                            of EXPRS (one a line) or the error it raises;
                                                            lines starting with // are kept as they are

Both interpreters run in a fresh temporary directory (the io functions create files) with stdin from
/dev/null and stdout a pipe. Outputs are compared after hiding object addresses; an uncaught runtime
error may end ours with status 1 where the reference exits 0. A reference that dies by a signal or hangs
is counted apart (there ours keeps a script error), and the statements of such a program are then
compared one by one, so one fatal call hides no others.

Left out on purpose, as the reference's behaviour there depends on memory it does not own: negative
readblob sizes, blob sizes of gigabytes, castf2i of numbers, and weak references to temporaries (the
reference keeps them alive in dead stack slots). Developer tool only: no test or build step runs it.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

TIMEOUT = 10
MAX_LINES = 10  # differing stdout lines shown per program
ADDRESS = re.compile(r"0x(0x)?[0-9a-fA-F]+")

# Prints any value without addresses; a table in its own order, unless keys placed by their addresses make the
# order unmatchable: then sorted.
PRELUDE = r'''
function __s(v, d = 0) {
  local t = type(v);
  if (t == "string") {
    local r = "\"";
    foreach (c in v) r += (c >= 32 && c < 127 && c != 92) ? c.tochar() : ("\\" + (c & 255));
    return r + "\"";
  }
  if (t == "null") return "null";
  if (t == "integer" || t == "bool") return "" + v;
  if (t == "float") return "f" + v;
  if (d > 2) return t;
  if (t == "array") {
    local r = "[";
    foreach (i, e in v) {
      if (i == 20) return r + ",...]";
      r += (i ? "," : "") + __s(e, d + 1);
    }
    return r + "]";
  }
  if (t == "table") {
    local ks = [], objkeys = false;
    foreach (k, e in v) {
      if (ks.len() < 100) ks.append(__s(k, d + 1) + ":" + __s(e, d + 1));
      objkeys = objkeys || !(typeof k == "string" || typeof k == "integer" || typeof k == "float" || typeof k == "bool");
    }
    if (objkeys) ks.sort();
    local r = "{";
    foreach (i, k in ks) r += (i ? "," : "") + k;
    return r + "}";
  }
  if (t == "instance" && v instanceof blob) {
    local r = "blob" + v.len() + "@" + v.tell() + "<";
    for (local i = 0; i < v.len() && i < 16; i++) r += (i ? " " : "") + v[i];
    return r + ">";
  }
  return t;
}
function __p(label, f) {
  try { print(label + " -> " + __s(f()) + "\n"); }
  catch (e) { print(label + " !! " + __s(e) + "\n"); }
}
class __C { x = 1; static s = 2; function m(a) { return a + x; } constructor() {} }
function __g() { yield 1; yield 2; return 3; }
__T <- {k = 1};
__A <- [1, 2];
'''

INTS = ["0", "1", "-1", "2", "3", "7", "10", "16", "255", "-5", "100", "65", "2147483647", "-2147483648",
        "4294967296", "0x7fffffffffffffff", "(-0x7fffffffffffffff - 1)", "36", "37", "1000000", "-1000000000000",
        "0x80000000", "-0x80000000", "0xffffffff", "8", "-2", "4", "5", "6", "'a'", "0x100000000"]
FLOATS = ["0.0", "1.5", "-1.5", "0.5", "2.0", "3.25", "-0.0", "1e10", "1e-5", "123456.789", "1e30", "-2.75",
          "(1.0/3)", "(1e300*1e10)", "(-1e300*1e10)", "((1e300*1e10)*0)", "16777217.0", "100.0", "1.0", "2.5",
          "-1.0", "3.99", "-0.5", "1e19", "-1e19", "9.3e18", "4294967296.0", "0.1"]
STRINGS = ['""', '"a"', '"abc"', '"Hello World"', '"  pad  "', '"\\t x \\n"', '"a,b,,c"', '",a,"', '"a b  c"',
           '"123"', '"-42"', '"+7"', '"1e3"', '"0x10"', '"0X1f"', '"12abc"', '"3.5"', '"-0"', '"  12"', '"12  "',
           '"nan"', '"inf"', '"-inf"', '"1.5e2"', '".5"', '"5."', '"0"', '"077"', '"ff"', '"z"', '"a\\x00b"',
           '"\\x00"', '"%d"', '"%s %d"', '"%5.2f|%-4d|%x"', '"%c%c"', '"%%"', '"%"', '"%10s|"', '"%e %g %G %E"',
           '"%o %X %u %i"', '"%+d % d %#x"', '"%1000d"', '"%.1000f"', '"%q"', '"aaa"', '"ab"', '"b"', '"ba"',
           '"\\"quoted\\"\\r\\a\\b\\f\\v\\\\"', '"\\xff\\x80\\x7f"', '"9223372036854775807"',
           '"9223372036854775808"', '"-9223372036854775809"', '"1,2;3 4"', '"\\n"', '"  "', '"A-Z"']
REGEXPS = ['"a"', '"a*"', '"a+b"', '"a?b"', '".*b"', '"(a)(b)?"', '"[a-c]+"', '"[^a]"', '"\\\\d+"', '"\\\\w+\\\\s"',
           '"^ab$"', '"a|b"', '"(a|bc)+"', '"x{2}"', '"x{2,}"', '"x{1,3}"', '"a*?"', '"a+?b"', '"\\\\bab"',
           '"\\\\Bb"', '"(?:ab)+"', '"[a-"', '"(ab"', '"ab)"', '"*a"', '"a**"', '"\\\\"', '"[]"', '"[\\\\]]"',
           '"\\\\."', '"."', '"^"', '"$"', '"(a*)*"', '"((a)(b))"', '"\\\\x"', '"[a-z]{0,2}"', '"b{0}"',
           '"(a){3}"', '"\\\\D\\\\S\\\\W"', '"\\\\l\\\\u\\\\a\\\\c\\\\p\\\\x"', '"\\\\t\\\\n"', '"[\\\\d_]+"',
           '"a{,3}"', '"a{3"', '"a{2,1}"', '"(|a)"', '"a||b"']
SUBJECTS = ['"ab"', '"aab"', '"11bb"', '"xxx"', '"abcabc"', '"a1 b22 c333"', '""', '"b"', '"xaby ab"',
            '"hello world"', '"a\\x00b"', '"ABC_def 12"', '"\\t\\n"', '"bcbc"']

VALUES = {
    "integer": INTS, "float": FLOATS, "string": STRINGS,
    "bool": ["true", "false"], "null": ["null"],
    "array": ["[]", "[1,2,3]", "[3,1,2]", '["b","a","c"]', "[1,2.5,-3]", "[null,1]", "[[1],[0]]", '[1,"a"]',
              "[true,false]", "[0,0,0,0,0]", "array(3)", "array(2,7)"],
    "table": ["{}", "{a=1}", "{a=1,b=2}", "{[1]=2}", "{x=null}", '{["k"]=[1]}'],
    "closure": ["function(a){return a}", "function(a,b){return a<=>b}", "function(...){return vargv.len()}",
                "function(){return 5}", "@(a,b) b<=>a", "@(a) a*2", "@(i,v) v>1", "@(a,b) a+b", "print",
                "@(a,b) null", "@(a,b) \"x\"", "function(a,b=2){return a+b}", "@(a) a.tofloat()",
                "function(a){throw \"boom\"}", "function(...){return type(this)}", "@(a) this", "@(a,b) this",
                "@(a,b,c) [type(this),a,b,c]", "@(a,b) (type(this) == \"array\") ? a<=>b : b<=>a",
                "@(a,b) this.len()", "function(a){throw {x=1}}", "@(a,b) 2.5", "@(a,b) -1", "@(a,b) 0",
                "@(a,b) true", "@(a,b) a.len()", "function(a,b){if (typeof this == \"table\") return 0; throw 7}",
                "callee", "print.bindenv([])", "(@(a) [this,a]).bindenv({k=1})", "__C.m", "__C", "__C().m",
                "@(...) vargv", "function(a,b,c=3,...){return [a,b,c,vargv.len()]}"],
    "blob": ["blob()", "blob(4)", "blob(16)", "(function(){local b=blob(); b.writen(0x04030201,'i'); return b})()",
             "(function(){local b=blob(); foreach (c in \"hello\") b.writen(c,'b'); return b})()",
             "(function(){local b=blob(8); b.seek(3); return b})()",
             "(function(){local b=blob(); b.writen(-1.5,'d'); b.writen(7,'s'); b.seek(0); return b})()"],
    "file": ["file(\"t.txt\", \"w+\")", "file(\"t.nut\", \"w\")", "file(\"t.txt\", \"a+\")",
             "(function(){local f=file(\"t.txt\",\"w+\"); f.writen(0x44434241,'i'); f.writen(10,'b'); f.seek(0); return f})()",
             "(function(){local f=file(\"t.nut\",\"w+\"); foreach (c in \"return 6*7;\") f.writen(c,'c'); f.close(); return file(\"t.nut\",\"r\")})()",
             "stdin", "stdout", "stderr"],
    "class": ["__C"], "instance": ["__C()"], "generator": ["__g()"],
    "thread": ["newthread(function(a){return a})", "newthread(function(){suspend(1); return 2})"],
    "tchar": ["'c'", "'b'", "'s'", "'w'", "'i'", "'l'", "'f'", "'d'", "'x'", "'B'", "0"],
    "origin": ["'b'", "'c'", "'e'", "'x'", "0"],
    "weakref": ["__A.weakref()", "__T.weakref()", "(1).weakref()", "__C.weakref()", "print.weakref()"],
}
ANY_TYPES = ["integer", "float", "string", "bool", "null", "array", "table", "closure", "blob"]

METHODS = {
    "integer": ["tofloat", "tointeger", "tostring", "tochar", "weakref"],
    "float": ["tofloat", "tointeger", "tostring", "tochar", "weakref"],
    "bool": ["tofloat", "tointeger", "tostring", "tochar", "weakref"],
    "string": ["len", "tointeger", "tofloat", "tostring", "slice", "find", "tolower", "toupper", "weakref"],
    "array": ["len", "append", "push", "extend", "pop", "top", "insert", "remove", "resize", "sort", "reverse",
              "slice", "weakref", "tostring", "clear", "map", "apply", "reduce", "filter", "find"],
    "table": ["len", "rawget", "rawset", "rawdelete", "rawin", "weakref", "tostring", "clear", "setdelegate",
              "getdelegate"],
    "closure": ["call", "pcall", "acall", "pacall", "weakref", "tostring", "bindenv", "getinfos", "getroot",
                "setroot"],
    "class": ["getattributes", "setattributes", "rawget", "rawset", "rawin", "weakref", "tostring", "instance",
              "getbase", "newmember", "rawnewmember"],
    "instance": ["getclass", "rawget", "rawset", "rawin", "weakref", "tostring"],
    "generator": ["getstatus", "weakref", "tostring"],
    "thread": ["call", "wakeup", "wakeupthrow", "getstatus", "weakref", "tostring", "getstackinfos"],
    "weakref": ["ref", "weakref", "tostring"],
    "blob": ["len", "resize", "swap2", "swap4", "reserve", "seek", "tell", "eos", "flush", "readn", "writen",
             "readblob", "writeblob", "_get", "_set", "tostring", "_cloned", "_typeof"],
    "file": ["len", "seek", "tell", "eos", "flush", "readn", "writen", "readblob", "writeblob", "close", "resize",
             "tostring", "weakref"],
}
# Preferred argument types per method (others are tried now and then).
HINTS = {
    "slice": ["integer", "integer"], "find": ["string", "integer"], "insert": ["integer", "any"],
    "remove": ["integer"], "resize": ["integer", "any"], "sort": ["closure"], "map": ["closure"],
    "apply": ["closure"], "reduce": ["closure"], "filter": ["closure"], "extend": ["array"],
    "tointeger": ["integer"], "acall": ["array"], "pacall": ["array"], "call": ["any", "any"],
    "pcall": ["any", "any"], "bindenv": ["table"], "setroot": ["table"], "rawget": ["string"],
    "rawset": ["string", "any"], "rawdelete": ["string"], "rawin": ["string"], "setdelegate": ["table"],
    "setattributes": ["string", "any"], "getattributes": ["string"], "newmember": ["string", "any", "any", "bool"],
    "rawnewmember": ["string", "any", "any", "bool"], "wakeup": ["any"], "wakeupthrow": ["any", "bool"],
    "getstackinfos": ["integer"], "swap2": [], "seek": ["integer", "origin"], "readn": ["tchar"],
    "writen": ["number", "tchar"], "readblob": ["integer"], "writeblob": ["blob"], "_get": ["integer"],
    "_set": ["integer", "integer"], "reserve": ["integer"],
}
# Global functions and their preferred argument types. castf2i only gets arguments it refuses (the
# reference fills the upper half of its result with whatever was on its stack), setdebughook likewise
# (the hook's calls are the language's matter); clock and time are shown by type; suspend is left out
# (on the main thread the reference quietly ends the script).
GLOBALS = {
    "array": ["integer", "any"], "type": ["any"], "callee": [], "assert": ["any", "string"],
    "compilestring": ["string", "string"], "getstackinfos": ["integer"], "getroottable": [], "getconsttable": [],
    "seterrorhandler": ["closure"], "enabledebuginfo": ["any"], "newthread": ["closure"],
    "collectgarbage": [], "resurrectunreachable": [],
    "format": ["string", "any", "any", "any"], "strip": ["string"], "lstrip": ["string"], "rstrip": ["string"],
    "split": ["string", "string"], "escape": ["string"], "startswith": ["string", "string"],
    "endswith": ["string", "string"],
    "abs": ["integer"], "fabs": ["float"], "sqrt": ["number"], "sin": ["number"], "cos": ["number"],
    "tan": ["number"], "asin": ["number"], "acos": ["number"], "atan": ["number"], "atan2": ["number", "number"],
    "log": ["number"], "log10": ["number"], "exp": ["number"], "pow": ["number", "number"], "floor": ["number"],
    "ceil": ["number"], "srand": ["integer"], "rand": [],
    "blob": ["integer"], "casti2f": ["integer"], "swap2": ["integer"], "swap4": ["integer"],
    "swapfloat": ["float"], "castf2i": ["string"],
    "print": ["any"], "error": ["any"], "setroottable": ["table"], "setconsttable": ["table"],
    "regexp": ["string"], "setdebughook": ["integer"], "system": ["string"], "clock": [], "time": [],
    "getenv": ["string"], "date": ["integer", "string"], "remove": ["string"], "rename": ["string", "string"],
    "file": ["string", "string"], "dofile": ["string", "bool"], "loadfile": ["string", "bool"],
    "writeclosuretofile": ["string", "closure"],
}


# Whole scenarios, one an expression: objects in each of their states (threads suspended and woken,
# generators run out, streams written and read back, files renamed) and the callbacks' sides.
COMPOSITES = r'''
(function(){local t=newthread(function(a){local x=suspend(a+1); return x*2}); local r=[t.call(3), t.getstatus()]; r.append(t.wakeup(5)); r.append(t.getstatus()); return r})()
(function(){local t=newthread(function(){suspend(1); suspend(2); return 3}); return [t.call(), t.wakeup(), t.wakeup(), t.getstatus()]})()
(function(){local t=newthread(function(){try{suspend(1)}catch(e){return "c"+e} return 0}); t.call(); return t.wakeupthrow("x")})()
(function(){local t=newthread(function(){suspend(1); return 2}); t.call(); return t.wakeupthrow("x", false)})()
(function(){local t=newthread(function(){suspend(1); return 2}); t.call(); return [t.wakeupthrow("x"), t.getstatus()]})()
(function(){local t=newthread(function(a){local l=a; suspend(1); return 2}); t.call(4); return t.getstackinfos(0)})()
(function(){local t=newthread(function(){suspend(1); return 2}); t.call(); return t.call()})()
(function(){local g=__g(); local r=[g.getstatus()]; foreach(v in g) r.append(v); r.append(g.getstatus()); return r})()
(function(){local g=__g(); resume g; resume g; resume g; return [g.getstatus(), resume g]})()
(function(){local b=blob(); foreach(c in "cbswilfd") b.writen(-2, c); b.seek(0); local r=[]; foreach(c in "cbswilfd") r.append(b.readn(c)); return [r, b.len(), b.tell(), b.eos()]})()
(function(){local b=blob(); b.writen(1.5,'f'); b.writen(1e300,'d'); b.writen(70000,'w'); b.seek(0); return [b.readn('f'), b.readn('d'), b.readn('w'), b.readn('b')]})()
(function(){local b=blob(8); b.seek(-2,'e'); b.writen(0x1234,'s'); b.seek(2,'b'); b.seek(1,'c'); return [b.tell(), b, b.readblob(100)]})()
(function(){local b=blob(); b.writen(0x01020304,'i'); b.swap4(); local c=clone b; c.swap2(); return [b, c, c.tell()]})()
(function(){local b=blob(5); b[0]=300; b[1]=-1; b[4]=65.7; return [b, b[0], b[4], b.len()]})()
(function(){local b=blob(); b.writen(65,'b'); b.resize(3); b.seek(0); b.reserve(10); return [b, b.tell(), b.len()]})()
(function(){local r=[]; foreach(i,v in blob(3)) r.append([i,v]); return r})()
(function(){local b=blob(4); return [b.seek(5), b.seek(-1), b.seek(0,'x'), b.tell()]})()
(function(){local f=file("t.txt","wb+"); f.writen(0x41424344,'i'); f.writen(2.5,'d'); f.seek(0); local r=[f.len(), f.readn('i'), f.readn('d'), f.eos()]; f.close(); return r})()
(function(){local f=file("t.txt","w"); f.writen(65,'b'); f.close(); f=file("t.txt","a"); f.writen(66,'b'); f.close(); f=file("t.txt","r"); return [f.len(), f.readblob(10)]})()
(function(){local f=file("t.txt","w"); f.close(); return f.len()})()
(function(){local f=file("t.txt","w"); return f.readn('b')})()
(function(){local f=file("t.txt","w"); f.writen(1,'b'); f.close(); f=file("t.txt","r"); f.writen(2,'b'); return f.len()})()
(function(){local f=file("t.txt","w+"); f.writen(7,'i'); return [f.seek(100), f.tell(), f.eos(), f.seek(-1,'e'), f.tell(), f.seek(-100,'c')]})()
(function(){local f=file("t.nut","w"); foreach(c in "return [vargv, this]") f.writen(c,'b'); f.close(); return [loadfile("t.nut")(1,2), dofile("t.nut")]})()
(function(){writeclosuretofile("t.cnut", function(a){return a*3}); return [loadfile("t.cnut")(5), dofile("t.cnut", true)]})()
(function(){local f=file("t.nut","w"); foreach(c in "return +") f.writen(c,'b'); f.close(); return loadfile("t.nut", true)})()
(function(){local f=file("t.nut","w"); foreach(c in "return +") f.writen(c,'b'); f.close(); return loadfile("t.nut")})()
(function(){local f=file("t.nut","w"); f.close(); return [rename("t.nut","u.nut"), remove("u.nut")]})()
(function(){srand(42); return [rand(), rand(), rand()]})()
(function(){srand(-1); return rand()})()
(function(){srand(1.9); return rand() % 100})()
(function(){local s="mail: joe@site.com"; local m=regexp(@"(\w+)@(\w+)\.com").capture(s); return m.map(@(x) s.slice(x.begin, x.end))})()
format("%s|%d|%f|%c|%5.1s|%-3d|", "a", 7, 2.5, 66, "xyz", 1)
format("%d %s", 1.5, 2)
format("%s", [1])
format("%x %X %o", -1, 255, 8)
format("%.3e|%10.4f|%-10g|", 12345.678, -1.5, 1e-10)
format("%d")
format("%5")
format("%s %s", "a")
split("a b\tc\n", " \t\n")
escape("a\"b\\c\n\r\t\x01\x7f")
(function(){local f=function(a,b,...){return [a,b,vargv]}; return [f.getinfos(), f(1,2), f(1,2,3)]})()
(@(a) this).bindenv(__T).call(1, 2)
(function(){local f=function(){return this}; local g=f.bindenv([1]); return [g(), g.call({}), type(f.getroot())]})()
(function(){local f=@() x; f.setroot({x=9}); return f()})()
print.getinfos()
(function(){return callee().getinfos().name})()
(function(){class A {x=1; function f(){return x}}; class B extends A {y=2}; return [B.getbase() == A, B().f(), B.rawin("f"), B.rawget("x"), A.instance().x]})()
(function(){class A </ a=1 /> { </ b=2 /> m=3 }; return [A.getattributes(null), A.getattributes("m"), A.setattributes("m", 5), A.getattributes("m")]})()
(function(){local i=__C(); return [i.getclass() == __C, i.rawget("x"), i.rawin("m"), i.rawset("x", 5), i.x]})()
(function(){local t={a=1}; local d={b=2}; t.setdelegate(d); return [t.b, t.rawin("b"), t.getdelegate() == d, t.rawdelete("a"), t.len()]})()
(function(){local t={}; t.setdelegate({_get=@(k) k+"!"}); return [t.x, t.rawin("x")]})()
(function(){local a=[5,3,8,1]; a.sort(@(x,y) y<=>x); local b=a.slice(1); b.insert(0,9); return [a, b, a.find(8), b.remove(0), a.reduce(@(p,c) p+c)]})()
(function(){local a=[1,2,3]; a.apply(@(x) x*x); return [a, a.map(@(x) x.tostring()), a.filter(@(i,v) i%2==0)]})()
[3,"a",null,1.5,[1],{}].sort()
(function(){local a=[]; a.resize(3, "z"); a.extend([1]); a.push(2); return [a, a.pop(), a.top(), a.len()]})()
(function(){local a=[1,2,3,4]; return [a.map(function(x){ if (x == 2) this.pop(); return x }), a]})()
(function(){local a=[1,2,3,4]; a.apply(function(x){ if (x == 1) this.clear(); return x }); return a})()
(function(){local a=[1,2,3]; return [a.filter(function(i,v){ this.append(v); return true }), a.len()]})()
(function(){local t=getstackinfos(1); return [t.func, t.line > 0, type(t.locals)]})()
compilestring("return vargv.len()")(1,2,3)
compilestring("local x = ; ", "buf")
compilestring("return this").call(__T)
type(getconsttable())
(function(){try { assert(false, "why") } catch(e) { return e } })()
(function(){try { assert(0) } catch(e) { return e } })()
(function(){enabledebuginfo(false); local f = compilestring("return 1"); enabledebuginfo(true); return f.getinfos()})()
date(0, "u")
(function(){local d = date(1000000000, "u"); return [d.sec, d.min, d.hour, d.day, d.month, d.year, d.wday, d.yday]})()
[swap2(0x1234), swap4(0x12345678), swapfloat(1.5), casti2f(0x3fc00000)]
abs(-7.9)
[floor(-1.5), ceil(-1.5), floor(2), sqrt(-1), log(0), pow(0, -1), pow(-8, 1.0/3)]
(function(){stdout.writen(65,'b'); print("\n"); stderr.writen(66,'b'); stdout.close(); return [stdout.eos(), stdin.len(), stderr.flush()]})()
'''.strip().split("\n")


def value(rng, t):
    if t == "any":
        t = rng.choice(ANY_TYPES + ["class", "instance", "generator", "weakref", "thread", "file"])
    if t == "number":
        t = rng.choice(["integer", "float"])
    return rng.choice(VALUES[t])


def args_for(rng, hint):
    n = len(hint)
    r = rng.random()
    if r < 0.15 and n:
        n -= 1
    elif r < 0.25:
        n += 1
    out = []
    for i in range(n):
        want = hint[i] if i < len(hint) else "any"
        out.append(value(rng, want if rng.random() < 0.8 else "any"))
    return out


def call_expr(rng):
    r = rng.random()
    if r < 0.04:
        return rng.choice(COMPOSITES)
    if r < 0.12:
        pat = rng.choice(REGEXPS)
        m = rng.choice(["match", "search", "capture", "subexpcount"])
        a = [] if m == "subexpcount" else [rng.choice(SUBJECTS)]
        if m in ("search", "capture") and rng.random() < 0.3 and a[0] not in ('""', '"b"'):
            # a start outside the subject makes the reference read outside the string
            a.append(rng.choice(["0", "1", "2"]))
        if rng.random() < 0.05:
            a = [value(rng, "any")]
        return "regexp(%s).%s(%s)" % (pat, m, ", ".join(a))
    if r < 0.45:
        name = rng.choice(list(GLOBALS))
        a = args_for(rng, GLOBALS[name])
        if name in ("file", "dofile", "loadfile", "writeclosuretofile", "remove", "rename"):
            a = [rng.choice(['"t.txt"', '"t.nut"', '"nofile"', '""']) if i == 0 else x for i, x in enumerate(a)]
            if name == "writeclosuretofile" and a and a[0] in ('"t.txt"', '"t.nut"'):
                # compiled code is each engine's own bytecode: read back through loadfile, never as bytes
                a[0] = '"t.cnut"'
            if name == "file" and len(a) > 1:
                a[1] = rng.choice(['"r"', '"w"', '"a"', '"r+"', '"wb"', '"x"', '""', '"rw"'])
        if name == "date" and len(a) > 1:
            a[1] = rng.choice(['"l"', '"u"', '"x"', '""'])
        a = nonneg(name, a)
        if name == "getenv" and a:
            a[0] = rng.choice(['"HOME_NOPE"', '"HOME"', '""'])
        if name == "compilestring" and a and rng.random() < 0.5:
            a[0] = rng.choice(['"return 1+1"', '"return vargv"', '"x = "', '"return this"', '"local a = [1,2]; return a"',
                               '"}"', '"return @(a) a"', '"throw 5"'])
        if name in ("castf2i", "setdebughook"):
            a = [rng.choice(VALUES["string"] + VALUES["array"] + VALUES["table"]) for _ in a]
        if name == "system" and a:
            a[0] = rng.choice(['"true"', '"exit 3"', '"false"', '""', '"kill -9 $$"'])
        if name in ("setroottable", "setconsttable") and a and rng.random() < 0.7:
            a[0] = rng.choice(["getroottable()", "getconsttable()", "1", "null", "[]"])
        call = "%s(%s)" % (name, ", ".join(a))
        return "type(%s)" % call if name in ("clock", "time") else call
    if r < 0.5:
        # a delegate's function called on a value of another type
        t = rng.choice(list(METHODS))
        m = rng.choice(METHODS[t])
        a = [value(rng, rng.choice(list(VALUES)))] + nonneg(m, args_for(rng, HINTS.get(m, [])))
        return "(%s).%s.call(%s)" % (value(rng, t), m, ", ".join(a))
    t = rng.choice(list(METHODS))
    m = rng.choice(METHODS[t])
    recv = value(rng, t)
    a = nonneg(m, args_for(rng, HINTS.get(m, [])))
    # two objects order by their addresses: nothing to compare
    if "<=>" in recv:
        a = [x if x in ORDERED else "1" for x in a]
    if any("<=>" in x for x in a) and t == "array" and "[[" in recv:
        recv = "[3,1,2]"
    return "(%s).%s(%s)" % (recv, m, ", ".join(a))


ORDERED = set(INTS + FLOATS + STRINGS + VALUES["bool"] + VALUES["null"])


HUGE = {"2147483647", "4294967296", "0x7fffffffffffffff", "0x80000000", "0xffffffff", "0x100000000", "1e10",
        "1e30", "1e19", "9.3e18", "4294967296.0", "(1e300*1e10)", "16777217.0"}


def nonneg(method, a):
    """Sizes of byte buffers the reference can take: readblob's made positive (the reference reads a
    negative size into its scratch buffer, a heap overflow that often crashes it and silently reads the
    rest of a file when it does not), and no sizes of gigabytes (the reference allocates and zeroes them
    or dies, as the machine's memory decides; ours says "out of memory" where the memory is not there)."""
    if method == "readblob" and a and a[0].lstrip("(").startswith("-"):
        a[0] = a[0].lstrip("(-").rstrip(")").split(" ")[0]
    if method == "readblob" and a and a[0] == "((1e300*1e10)*0)":  # NaN: the most negative integer there
        a[0] = "1000"
    if method in ("readblob", "resize", "reserve", "blob") and a and a[0] in HUGE:
        a[0] = "1000"
    return a


def shown(expr):
    return '__p(@"%s", function() { return %s; });' % (expr.replace('"', '""'), expr)


def program(rng, calls=30):
    lines = [PRELUDE] + [shown(call_expr(rng)) for _ in range(calls)]
    if rng.random() < 0.3:
        lines.append(call_expr(rng) + ";")
    return "\n".join(lines) + "\n"


def wrap(text):
    lines = [PRELUDE.strip()]
    for line in text.splitlines():
        if line.strip() and not line.startswith("//"):
            line = shown(line.strip())
        lines.append(line)
    return "\n".join(lines) + "\n"


def run_one(exe, path, cwd):
    try:
        p = subprocess.run([exe, path], cwd=cwd, capture_output=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return "hang", b"", b""
    return p.returncode, p.stdout, p.stderr


def normal(rc, out, err, handler):
    """handler: the script may replace the error handler, so an uncaught error need not show a report"""
    out = ADDRESS.sub("ADDR", out.decode("latin-1"))
    err = ADDRESS.sub("ADDR", err.decode("latin-1"))
    if rc == 1 and ("AN ERROR HAS OCCURED" in err or handler):
        rc = 0
    return rc, out, err


def compare(ref, ours, path):
    """None when equal, 'refcrash' when the reference dies or hangs, else a description."""
    res = []
    for exe in (ref, ours):
        with tempfile.TemporaryDirectory() as work:
            res.append(run_one(os.path.abspath(exe), os.path.abspath(path), work))
    if res[0][0] == "hang" or (isinstance(res[0][0], int) and res[0][0] < 0):
        return "refcrash"
    with open(path, encoding="latin-1") as f:
        handler = "seterrorhandler" in f.read()
    a, b = normal(*res[0], handler), normal(*res[1], handler)
    if a == b:
        return None
    diff = []
    if a[0] != b[0]:
        diff.append("exit: ref %s ours %s" % (a[0], b[0]))
    for name, x, y in (("stdout", a[1], b[1]), ("stderr", a[2], b[2])):
        xl, yl = x.split("\n"), y.split("\n")
        for i in range(max(len(xl), len(yl))):
            l1 = xl[i] if i < len(xl) else "<none>"
            l2 = yl[i] if i < len(yl) else "<none>"
            if l1 != l2:
                diff.append("%s line %d:\n  ref:  %s\n  ours: %s" % (name, i + 1, l1, l2))
                if name == "stderr" or len(diff) > MAX_LINES:
                    break
    return "\n".join(diff)


def compare_source(ref, ours, src):
    with tempfile.NamedTemporaryFile("w", suffix=".nut", delete=False) as f:
        f.write(src)
    try:
        return compare(ref, ours, f.name)
    finally:
        os.unlink(f.name)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["run", "fuzz", "gen", "wrap"])
    ap.add_argument("files", nargs="*")
    ap.add_argument("--ref", default="/work/shared/squirrel-oracle/sq")
    ap.add_argument("--ours", default="build/bin/sq")
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--calls", type=int, default=30)
    ap.add_argument("--keep", help="directory for the programs that differ")
    o = ap.parse_args()
    if o.mode == "gen":
        sys.stdout.write(program(random.Random(o.seed), o.calls))
        return 0
    if o.mode == "wrap":
        sys.stdout.write(wrap(sys.stdin.read()))
        return 0
    differ = crashes = 0
    if o.mode == "run":
        for f in o.files:
            d = compare_source(o.ref, o.ours, wrap(open(f).read())) if f.endswith(".exprs") else compare(o.ref, o.ours, f)
            if d == "refcrash":
                crashes += 1
                print("%s: reference crashed or hung" % f)
            elif d:
                differ += 1
                print("%s differs:\n%s" % (f, d))
        print("%d files, %d differ, %d reference crashes" % (len(o.files), differ, crashes))
        return 1 if differ else 0
    if o.keep:
        os.makedirs(o.keep, exist_ok=True)
    alone = 0
    for i in range(o.count):
        seed = o.seed + i
        src = program(random.Random(seed), o.calls)
        d = compare_source(o.ref, o.ours, src)
        if d == "refcrash":
            # compare the statements one by one, so one call that kills the reference hides no others
            crashes += 1
            diffs = []
            for line in src[len(PRELUDE):].strip().split("\n"):
                e = compare_source(o.ref, o.ours, PRELUDE + line + "\n")
                if e == "refcrash":
                    alone += 1
                    print("seed %d: reference crashed or hung on %s" % (seed, line[:200]))
                elif e:
                    diffs.append("alone: %s\n%s" % (line[:200], e))
            d = "\n".join(diffs)
        if d:
            differ += 1
            print("seed %d differs:\n%s" % (seed, d))
            if o.keep:
                with open(os.path.join(o.keep, "seed%d.nut" % seed), "w") as k:
                    k.write(src)
    print("%d programs, %d differ, %d reference crashes or hangs (their statements compared alone: %d crash it)"
          % (o.count, differ, crashes, alone))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
