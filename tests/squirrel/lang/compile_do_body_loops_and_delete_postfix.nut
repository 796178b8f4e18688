// A loop or try used as a 'do' body leaves the ';' after its own body to 'do', which wants 'while' there;
// a postfix '++' or '--' on what 'delete' deletes is refused as the reference refuses it.
foreach (src in ["do foreach (x in [1]) print(x); while (0)", "do foreach (x in [1]) print(x) while (0)",
                 "do while (0) print(1) while (0)", "do try print(1) catch (e) print(2) while (0)",
                 "local i = 0; delete i++", "::g <- 1; delete g++", "local t = {x = 1}; delete t.x--"])
    try { compilestring(src)(); print("\n") } catch (e) { print(e + "\n") }
// expect: expected 'while'
// expect: 1
// expect: 
// expect: 1
// expect: cannot delete an (outer) local
// expect: can't '++' or '--' an expression
// expect: can't '++' or '--' an expression
