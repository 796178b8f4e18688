// A file object owns its handle: cloning one is refused, as in Squirrel 3.1 (it made a file without one).
local opened = file("f.txt", "w")
foreach (name, f in { out = stdout, err = stderr, inp = stdin, opened = opened }) {
  try { clone f; print(name + ": cloned\n") } catch (e) { print(name + ": " + e + "\n") }
}
// expect: inp: this object cannot be cloned
// expect: out: this object cannot be cloned
// expect: opened: this object cannot be cloned
// expect: err: this object cannot be cloned
local b = blob(3)
b[1] = 7
print((clone b)[1] + "\n") // expect: 7
