// The blob class: a byte buffer with a stream position.
local b = blob(4)
print(b.len() + " " + b.tell() + " " + typeof b + "\n") // expect: 4 0 blob
b[0] = 0x41; b[1] = 0x42; b[2] = 0x1FF
print(b[0] + " " + b[1] + " " + b[2] + " " + b[3] + "\n") // expect: 65 66 255 0
b.seek(0, 'e')
b.writen(0x11223344, 'i')
print(b.len() + " " + b.tell() + " " + b.eos() + "\n") // expect: 8 8 1
b.seek(4)
print(format("%08x", b.readn('i')) + "\n") // expect: 11223344
b.seek(-4, 'c')
print(b.readn('b') + " " + b.readn('b') + "\n") // expect: 68 51
b.seek(0)
local first = b.readblob(2)
print(first.len() + " " + first[0] + " " + first[1] + "\n") // expect: 2 65 66
b.resize(2)
print(b.len() + "\n") // expect: 2
b.swap2()
print(b[0] + " " + b[1] + "\n") // expect: 66 65
local sum = 0
foreach (i, v in b) sum += v * (i + 1)
print(sum + "\n") // expect: 196
local c = clone b
c[0] = 0
print(b[0] + " " + c[0] + "\n") // expect: 66 0
local w = blob()
w.writeblob(b)
w.writeblob(b)
print(w.len() + "\n") // expect: 4
print(blob(0).len() + "\n") // expect: 0
