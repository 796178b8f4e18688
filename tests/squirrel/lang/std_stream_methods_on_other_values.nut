// Stream and blob methods called on another instance fail with "invalid type tag"; close does nothing
// there, nor on the standard streams, which stay usable. Standard output here is a pipe: its length
// is -1 and reading it keeps the output still buffered.
class C {}
function err(f) { try { f(); return "ok" } catch (e) { return e } }
print(err(@() blob().len.call(C())) + "\n") // expect: invalid type tag
print(err(@() blob().writen.call(C(), 1, 'b')) + "\n") // expect: invalid type tag
print(err(@() stdout.flush.call(C())) + "\n") // expect: invalid type tag
print(err(@() stdout.flush.call(blob())) + "\n") // expect: ok
print(stdout.close.call(blob(4)) + "\n") // expect: (null : 0x(nil))
local f = file("t.txt", "w")
f.close()
print(err(@() f.len()) + "\n") // expect: the stream is invalid
stdout.close()
stderr.close()
stdout.writen('x', 'b')
print(" " + stdout.eos() + " " + stdout.len() + " " + stderr.flush() + "\n") // expect: x 1 -1 1
print("kept")
print(" " + err(@() stdout.readblob(100000)) + "\n") // expect: kept no data left to read
print(err(@() ({}).setdelegate.call(C(), {})) + "\n") // expect: unexpected type instance
print(err(@() ({}).setdelegate.call(1.5, null)) + "\n") // expect: unexpected type float
print(err(@() ({}).getdelegate.call(C())) + "\n") // expect: wrong type
print(err(@() C.weakref().ref.call(1)) + "\n") // expect: parameter 0 has an invalid type 'integer' ; expected: ''
