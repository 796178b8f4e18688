// foreach over an instance: one without _nexti fails; an index from _nexti that the instance cannot read (missing, or its _get
// fails) is the loop's error, with the index shown as the loop's key.
class Missing { function _nexti(p) { return p == null ? "zz" : null } }
try { foreach (k, v in Missing()) print(k) } catch (e) { print(e + "\n") } // expect: _nexti returned an invalid idx
class Plain {}
try { foreach (k in Plain()) print(k) } catch (e) { print(e + "\n") } // expect: _nexti failed
class Failing { function _nexti(p) { return p == null ? 0 : null } function _get(k) { throw "bad" } }
function walk() { foreach (k, v in Failing()) print(k) }
walk()
// expect runtime error: _nexti returned an invalid idx
// expect stderr: [k] 0
