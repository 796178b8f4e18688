// The file class: write, reopen, read back numbers and blobs, seek and length.
local f = file("io_test.bin", "wb+")
f.writen(123456, 'i')
f.writen(2.5, 'f')
local b = blob()
b.writen(0x41424344, 'i')
f.writeblob(b)
print(f.len() + " " + f.tell() + "\n") // expect: 12 12
f.seek(0)
print(f.readn('i') + " " + f.readn('f') + "\n") // expect: 123456 2.5
local r = f.readblob(100)
print(r.len() + " " + r[0] + "\n") // expect: 4 68
print(f.flush() + "\n") // expect: 1
f.close()
local g = file("io_test.bin", "rb")
g.seek(-4, 'e')
print(g.readn('b') + " " + g.tell() + "\n") // expect: 68 9
local rest = g.readblob(10)
print(rest.len() + "\n") // expect: 3
g.close()
local a = file("io_test.bin", "ab")
a.writen(1, 'b')
a.close()
print(file("io_test.bin", "rb").len() + "\n") // expect: 13
print(typeof stdout + " " + typeof stderr + " " + typeof stdin + "\n") // expect: file file file
stdout.writeblob(b) // expect: DCBA
print("\n")
