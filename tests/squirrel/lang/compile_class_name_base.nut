// A bare 'base' as a class name is read on, so what follows must open the body; base[k] and base.k are
// no names. (The reference breaks on 'class base {}'; ours calls it an invalid class name.)
foreach (src in ["class base Wr {}", "class base[1] {}", "class base.x {}", "class base {}"])
    try { compilestring(src) } catch (e) { print(e + "\n") }
// expect: expected '{'
// expect: invalid class name
// expect: invalid class name
// expect: invalid class name
