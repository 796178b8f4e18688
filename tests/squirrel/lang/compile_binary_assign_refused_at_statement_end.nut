// 'a.b + x = c' is refused (the reference interpreter breaks on it), but only once its statement ends:
// a syntax error later in the statement is the one reported, as the reference reports it.
foreach (src in ["local t = {x = 1}, x = 2; print(t.x + x = 1)", "local t = {x = 1}, x = 2; { throw (t.x <=> x = 1}); }"])
    try { compilestring(src) } catch (e) { print(e + "\n") }
// expect: can't assign expression
// expect: expected ')'
