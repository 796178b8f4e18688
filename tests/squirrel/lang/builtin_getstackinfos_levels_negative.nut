// Squirrel 3.1 reads a negative stack level as an empty frame past the top one, and the most negative
// level wraps around to the top frame; a float level counts as its integer part.
function show(t) {
  local src = t.src == "unknown" || t.src == "NATIVE" ? t.src : "script"
  return t.func + " " + src + " " + t.line + " " + t.locals.len()
}
print(show(getstackinfos(-1)) + "\n") // expect: unknown unknown 0 0
print(show(getstackinfos(-7)) + "\n") // expect: unknown unknown 0 0
print(show(getstackinfos(-0x7fffffffffffffff - 1)) + "\n") // expect: getstackinfos NATIVE -1 0
print(show(getstackinfos(0.5)) + "\n") // expect: getstackinfos NATIVE -1 0
print(show(getstackinfos(1.9)) + "\n") // expect: main script 11 2
local t = newthread(function(a) { suspend(a); return 0 })
print(show(t.getstackinfos(-0x7fffffffffffffff - 1)) + "\n") // expect: unknown unknown 0 0
t.call(4)
print(show(t.getstackinfos(-2)) + "\n") // expect: unknown unknown 0 0
print(show(t.getstackinfos(0.2)) + "\n") // expect: unknown script 12 2
print(show(t.getstackinfos(-0x7fffffffffffffff - 1)) + "\n") // expect: unknown script 12 0
