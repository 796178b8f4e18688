// throw any value; catch binds it; errors unwind nested calls.
try { throw "oops" } catch (e) { print(e + "\n") } // expect: oops
try { throw 42 } catch (e) { print((e + 1) + "\n") } // expect: 43
try { throw { code = 7 } } catch (e) { print(e.code + "\n") } // expect: 7
function deep(n) { if (n == 0) throw "bottom"; return deep(n - 1) + 1 }
try { deep(10) } catch (e) { print(e + "\n") } // expect: bottom
try {
    try { throw "inner" } catch (e) { throw e + "+outer" }
} catch (e2) { print(e2 + "\n") } // expect: inner+outer
try { local t = {}; t.x } catch (e) { print(e + "\n") } // expect: the index 'x' does not exist
print("after\n") // expect: after
