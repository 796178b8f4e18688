// Script calling itself through natives: "Native stack overflow" after 49 nested levels, where
// Squirrel 3.1 stops (the limit used to allow 59). A comparison metamethod nests once per level.
::depth <- 0
::tests <- {
  call = function() { ::depth++; ::tests.call.call(this) },
  pcall = function() { ::depth++; ::tests.pcall.pcall(this) },
  acall = function() { ::depth++; ::tests.acall.acall([this]) },
  sort = function() { ::depth++; [1, 2].sort(function(a, b) { ::tests.sort(); return 0 }) },
  map = function() { ::depth++; [1].map(function(x) { ::tests.map(); return x }) },
  tostr = function() {
    ::depth++
    local t = {}.setdelegate({ _tostring = function() { ::tests.tostr(); return "" } })
    return t.tostring()
  },
  cmp = function() {
    ::depth++
    local d = { _cmp = function(o) { ::tests.cmp(); return 0 } }
    return {}.setdelegate(d) < {}.setdelegate(d)
  },
}
foreach (n in ["call", "pcall", "acall", "sort", "map", "tostr", "cmp"]) {
  ::depth = 0
  try { ::tests[n]() } catch (e) { print(n + ": " + e + " " + ::depth + "\n") }
}
// expect: call: Native stack overflow 50
// expect: pcall: Native stack overflow 50
// expect: acall: Native stack overflow 50
// expect: sort: Native stack overflow 50
// expect: map: Native stack overflow 50
// expect: tostr: Native stack overflow 50
// expect: cmp: Native stack overflow 100
