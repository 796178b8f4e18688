// writen/readn round-trip every number format.
local b = blob()
local formats = [['l', -1234567890123], ['i', -5], ['s', -2], ['w', 65535], ['c', -1], ['b', 255], ['f', 1.5], ['d', 2.25]]
foreach (f in formats) b.writen(f[1], f[0])
print(b.len() + "\n") // expect: 30
b.seek(0)
foreach (f in formats) print(b.readn(f[0]) + " ")
print("\n") // expect: -1234567890123 -5 -2 65535 -1 255 1.5 2.25 
b.seek(0)
b.writen(70000, 's')
b.seek(0)
print(b.readn('w') + "\n") // expect: 4464
print(b.readn('b') == null) // expect: false
print("\n")
