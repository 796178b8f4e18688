// Nesting beyond the compiler's limit is refused with a compile error instead of overflowing the C stack
// (5000 parentheses crashed the ASan build, 1400 the fuzz target); 200 levels of each still compile.
function nest(open, inner, close, n) {
  local s = ""
  for (local i = 0; i < n; i++) s += open
  s += inner
  for (local i = 0; i < n; i++) s += close
  return s
}
local kinds = [
  ["parentheses", "return ", "(", "1", ")"],
  ["blocks", "", "{", "return 1", "}"],
  ["negations", "return ", "- ", "-1", ""],
  ["functions", "return ", "(function() { return ", "1", " })()"],
  ["ternaries", "return ", "1 ? ", "1", " : 0"],
]
foreach (k in kinds) {
  print(k[0] + " " + compilestring(k[1] + nest(k[2], k[3], k[4], 200))())
  try { compilestring(k[1] + nest(k[2], k[3], k[4], 3000)); print(" compiled\n") } catch (e) { print(", deeper: " + e + "\n") }
}
// expect: parentheses 1, deeper: expression or block nested too deeply
// expect: blocks 1, deeper: expression or block nested too deeply
// expect: negations -1, deeper: expression or block nested too deeply
// expect: functions 1, deeper: expression or block nested too deeply
// expect: ternaries 1, deeper: expression or block nested too deeply
