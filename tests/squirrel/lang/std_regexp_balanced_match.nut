// \mXY matches a balanced run from X to the Y that closes it (it was refused: "expected paren").
foreach (p in [@"\m()", @"\mab", @"x\m()y", @"\m()+", @"(\m{})", @"[\m()a]", @"\m()*x"]) {
  local r = regexp(p)
  local s = p + ":"
  foreach (t in ["f(a, g(), (b+(c/d)))", "((a)", "x(a)(b)y", "aabb", "{a{b}}", ")(", "x()y"]) {
    local m = r.search(t)
    s += " " + (m ? m.begin + "-" + m.end : "no")
  }
  print(s + "\n")
}
// expect: \m(): 1-20 1-4 1-4 no no no 1-3
// expect: \mab: 2-12 no 2-6 0-4 1-4 no no
// expect: x\m()y: no no no no no no 0-4
// expect: \m()+: 1-20 1-4 1-7 no no no 1-3
// expect: (\m{}): no no no no 0-6 no no
// expect: [\m()a]: 2-3 2-3 2-3 0-1 1-2 no no
// expect: \m()*x: no no 0-1 no no no 0-1
foreach (p in [@"\m", @"\m(", @"[\m]", @"\m(("]) {
  try { regexp(p) } catch (e) { print(p + ": " + e + "\n") }
}
// expect: \m: balanced chars expected
// expect: \m(: balanced chars expected
// expect: [\m]: balanced chars expected
// expect: \m((: open/close char can't be the same
