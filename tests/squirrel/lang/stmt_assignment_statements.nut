// Assignments to fields and variables used as statements, where a branch or loop ends on one.
local t = {x = 0}, c = true
c ? t.a <- 1 : t.b <- 2
!c ? t.c <- 1 : t.d <- 2
c && (t.e <- 5)
if (c) t.f <- 6; else t.g = 7
for (local i = 0; i < 3; i++, t.x = t.x + i) t.y <- i
local keys = []
foreach (k, v in t) keys.append(k + "=" + v)
keys.sort()
print(keys.reduce(@(a, b) a + " " + b) + "\n") // expect: a=1 d=2 e=5 f=6 x=6 y=2
class C { v = 0; function set(n) { v = n; w <- n } }
local o = C()
try { o.set(3) } catch (e) { print(e + "\n") } // expect: class instances do not support the new slot operator
print(o.v + "\n") // expect: 3
function f() { this.q <- 7; q = q + 1; return q }
print(f.call({}) + "\n") // expect: 8
g <- {}
g.h <- function() { return 9 }
class g.K { z = 1 }
function g::m() { return "m" }
print(g.h() + " " + g.K().z + " " + g.m() + "\n") // expect: 9 1 m
print((t.n <- 4) + (t.n = 5) + "\n") // expect: 9
local lines = []
enabledebuginfo(true)
local body = compilestring("t.p <- 1\nt.p = t.p + 1\n::g.r <- 3\nif (t.p) t.s <- 0; else t.u = 1\nreturn t.p", "assign")
setdebughook(function(type, src, line, fname) { if (type == 'l') lines.append(line) })
local p = body.call({t = {}})
setdebughook(null)
print(p + ": " + lines.reduce(@(a, b) a + " " + b) + "\n") // expect: 2: 1 2 3 4 5
